#pragma once
// Local stand-in for the Firebase SDK, recording to <outbox dir>/firebase.jsonl. Its dependency check
// completes on its own worker thread, as the real one may: the completion callback runs there, and the
// application object and the ready state are safe to read from any thread.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/sdk/analytics_settings.h"
#include "engine/sdk/outbox.h"

namespace engine::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

// The SDK's default application: what it was configured with (identifiers only, no keys).
struct FirebaseApp {
    std::string ProjectId;
};

class FirebaseSdk {
public:
    // Predefined names of the analytics events and parameters the game uses.
    static constexpr const char* EventLevelStart = "level_start";
    static constexpr const char* EventLevelEnd = "level_end";
    static constexpr const char* ParameterLevelName = "level_name";

    FirebaseSdk(ServiceSettings settings, const std::filesystem::path& outboxDir);
    // Waits for a pending dependency check.
    ~FirebaseSdk();
    FirebaseSdk(const FirebaseSdk&) = delete;
    FirebaseSdk& operator=(const FirebaseSdk&) = delete;

    // Starts the check on a worker thread and returns at once; `onComplete(status)` runs on that thread.
    // Available needs the "projectId" and "appId" settings and a writable outbox. A second call waits
    // for the first check to end before starting.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete);
    // Blocks until a pending check (and its callback) has finished.
    void WaitForPendingTasks();
    // The default application once a check has succeeded, else null. Any thread.
    std::shared_ptr<const FirebaseApp> DefaultInstance() const;

    // Any thread.
    void SetAnalyticsCollectionEnabled(bool enabled);
    bool AnalyticsCollectionEnabled() const { return m_collection.load(); }
    // Records an event with one string parameter; dropped while collection is disabled or before the
    // dependency check succeeded. Any thread.
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue);

    const Outbox& GetOutbox() const { return m_outbox; }

private:
    DependencyStatus Check() const;
    // Joins the worker (m_taskMutex held); from the worker itself, lets it finish detached.
    void JoinWorker();

    ServiceSettings m_settings;
    Outbox m_outbox;
    std::mutex m_taskMutex;  // guards m_worker
    std::thread m_worker;
    mutable std::mutex m_appMutex;  // guards m_app
    std::shared_ptr<const FirebaseApp> m_app;
    std::atomic<bool> m_collection{true};
};

}  // namespace engine::sdk
