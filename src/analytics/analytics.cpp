/*
 * Fans each report out to the engines in the current world's hub, in list order. Setup fills that
 * list and wraps the caller's callback, so an engine gets its consent before the caller hears that
 * it is ready.
 */
#include "analytics/analytics.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace Tembril::Analytics {

Analytics& Analytics::Instance() {
    if (engine::World* world = engine::World::Current()) return world->Local<Analytics>();
    // The per-thread fallback is emptied on each call, so engines added to it are gone at the next
    // one.
    thread_local Analytics none;
    none._engines.clear();
    return none;
}

void Analytics::Reset() {
    Instance()._engines.clear();
}

void Analytics::Setup(Consent consent, const std::vector<EnginePtr>& engines,
                      IAnalyticsEngine::InitializationCallback onEngineInitializationComplete) {
    auto& list = Instance()._engines;
    for (const EnginePtr& engine : engines) {
        if (!engine) continue;
        // This compares object identity: two separate engine objects for the same service are both
        // added.
        if (std::find(list.begin(), list.end(), engine) != list.end()) {
            engine::Log::Warning("[Analytics] Engine already set up; not added twice");
            continue;
        }
        list.push_back(engine);
        // Weak: a completion that arrives after the hub let the engine go must not keep it alive on the
        // service's worker thread.
        std::weak_ptr<IAnalyticsEngine> weak = engine;
        engine->Setup(consent, [weak, consent, onEngineInitializationComplete](const std::string& id) {
            // When the engine is already gone, only the consent is skipped; the caller's callback
            // still runs.
            if (auto ready = weak.lock()) ready->SetAnalyticsConsent(consent);
            if (onEngineInitializationComplete) onEngineInitializationComplete(id);
        });
    }
}

void Analytics::OnResume() {
    for (const EnginePtr& engine : Instance()._engines)
        engine->OnResume();
}

void Analytics::LogLevelStart(int level) {
    for (const EnginePtr& engine : Instance()._engines)
        engine->LogLevelStart(level);
}

void Analytics::LogLevelEnd(int level, bool success) {
    for (const EnginePtr& engine : Instance()._engines)
        engine->LogLevelEnd(level, success);
}

}  // namespace Tembril::Analytics
