/*
 * Runs a dependency check, normally on a worker thread, and lets events through once it has
 * succeeded. The task built by CheckAndFixDependenciesAsync calls Check, publishes m_app on
 * success, records the status and then calls back. A non-null m_app is the ready state that
 * LogEvent tests through DefaultInstance. The two mutexes are separate so that the worker can
 * publish the app while another thread holds m_taskMutex and waits for it to end.
 */
#include "engine/sdk/firebase_sdk.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "engine/base/log.h"

namespace engine::sdk {

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "UnavailableOther";
}

FirebaseSdk::FirebaseSdk(ServiceSettings settings, const std::filesystem::path& outboxDir)
    : m_settings(std::move(settings)), m_outbox(outboxDir / "firebase.jsonl") {}

// The task uses this object through its captured pointer, so the members must outlive it.
// Destroying a std::thread that is still joinable would also end the program.
FirebaseSdk::~FirebaseSdk() {
    WaitForPendingTasks();
}

// Settings are tested before the disk, so a missing identifier gives UnavailableInvalid and
// creates no folder. Only the folder is tested here, not a write to the outbox file.
DependencyStatus FirebaseSdk::Check() const {
    if (!m_settings.Has("projectId") || !m_settings.Has("appId")) return DependencyStatus::UnavailableInvalid;
    std::error_code error;
    const auto dir = m_outbox.File().parent_path();
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) return DependencyStatus::UnavailablePermission;
    return DependencyStatus::Available;
}

void FirebaseSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) {
    auto task = [this, onComplete = std::move(onComplete)] {
        const DependencyStatus status = Check();
        if (status == DependencyStatus::Available) {
            auto app = std::make_shared<FirebaseApp>(FirebaseApp{m_settings.Get("projectId")});
            // Published before the callback runs, so the callback can already log events. A later
            // check that fails leaves the earlier app in place.
            std::lock_guard appLock(m_appMutex);
            m_app = std::move(app);
        }
        m_outbox.Append("sdk", "dependency_check", {{"status", ToString(status)}});
        // Must stay the last step: the callback may destroy this SDK, and after that the task may
        // not touch a member.
        if (onComplete) onComplete(status);
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page without threads: the check is a little file work, done at once.
    task();
#else
    std::lock_guard lock(m_taskMutex);
    // Assigning to a std::thread that is still joinable ends the program, so the previous worker
    // is dealt with first.
    JoinWorker();
    m_worker = std::thread(std::move(task));
#endif
}

void FirebaseSdk::WaitForPendingTasks() {
    std::lock_guard lock(m_taskMutex);
    JoinWorker();
}

void FirebaseSdk::JoinWorker() {
    if (!m_worker.joinable()) return;
    // The completion itself may drop the last owner of this SDK: a thread cannot join itself.
    if (m_worker.get_id() == std::this_thread::get_id()) {
        m_worker.detach();
        return;
    }
    m_worker.join();
}

// Returns a shared owner, so the caller's app stays valid after the lock is released, even if a
// later check replaces m_app.
std::shared_ptr<const FirebaseApp> FirebaseSdk::DefaultInstance() const {
    std::lock_guard lock(m_appMutex);
    return m_app;
}

void FirebaseSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    m_collection = enabled;
    m_outbox.Append("setting", "analytics_collection", {{"enabled", enabled}});
}

void FirebaseSdk::LogEvent(const std::string& name, const std::string& parameterName,
                           const std::string& parameterValue) {
    if (!DefaultInstance()) {
        Log::Warning("[FirebaseSdk] LogEvent before the dependency check succeeded; event " + name +
                     " dropped");
        return;
    }
    if (!m_collection) return;  // the user declined collection: nothing leaves the device
    m_outbox.Append("event", name, {{"parameters", {{parameterName, parameterValue}}}});
}

}  // namespace engine::sdk
