#pragma once
// The analytics hub: owns the engines, in the order they were set up, and forwards every report to
// each of them. Each World has its own hub; the operations use the current world's. Reports made
// before Setup, or with no world current, reach no engine. Main thread, except the completion of an
// engine's set-up, which may run on that service's worker thread.
#include <memory>
#include <vector>

#include "analytics/i_analytics_engine.h"

namespace engine {
template <typename T>
struct WorldLocal;
}

namespace Tembril::Analytics {

class Analytics {
public:
    using EnginePtr = std::shared_ptr<IAnalyticsEngine>;

    // For each engine in order: add it, then set it up; when it reports ready, its consent is applied
    // and then onEngineInitializationComplete(id) is called (if given). An engine object that is already
    // in the hub is not added or set up again (its reports would reach the service twice).
    static void Setup(Consent consent, const std::vector<EnginePtr>& engines,
                      IAnalyticsEngine::InitializationCallback onEngineInitializationComplete = nullptr);
    static void OnResume();
    static void LogLevelStart(int level);
    static void LogLevelEnd(int level, bool success);
    // The current world's hub, created on first use (with no world current, an empty one).
    static Analytics& Instance();
    // Drops every engine (tests and shutdown).
    static void Reset();

    size_t EngineCount() const { return _engines.size(); }

private:
    friend struct engine::WorldLocal<Analytics>;
    Analytics() = default;
    std::vector<EnginePtr> _engines;
};

}  // namespace Tembril::Analytics
