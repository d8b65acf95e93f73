#pragma once
// One analytics service behind the hub: translates the hub's reports into calls of that service's SDK.
#include <functional>
#include <string>

#include "analytics/consent.h"

namespace Tembril::Analytics {

class IAnalyticsEngine {
public:
    using InitializationCallback = std::function<void(const std::string& engineId)>;
    virtual ~IAnalyticsEngine() = default;

    // Starts the service; once it is ready, calls onInitializationComplete (if given) with the engine id.
    virtual void Setup(Consent consent, InitializationCallback onInitializationComplete) = 0;
    // The application came back from a pause.
    virtual void OnResume() = 0;
    virtual void SetAnalyticsConsent(Consent consent) = 0;
    virtual void LogLevelStart(int level) = 0;
    virtual void LogLevelEnd(int level, bool success) = 0;
};

}  // namespace Tembril::Analytics
