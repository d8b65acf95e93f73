#include "core/state_manager.h"

#include "engine/base/log.h"
#include "engine/storage/resources.h"

namespace Vosk::Core {

void StateManager::Awake() {
    SingletonMB::Awake();
    m_ids = IdList::Load("StateIds");
    if (!m_ids) engine::Log::Error("StateIds file not found in Resources");
}

void StateManager::ChangeState(const std::string& requestedId) {
    // A copy: the argument may alias m_previousState (RollbackState), which is overwritten below.
    const std::string stateId = requestedId;
    if (!m_ids || !m_ids->Exists(stateId)) {
        engine::Log::Error("[StateManager] Unknown State Id : " + stateId);
        return;
    }
    m_previousState = m_currentState;
    m_currentState = stateId;
    // One line per change: scripts driving the window wait on it to know which screen is up.
    engine::Log::Info("[StateManager] State : " + stateId);
    OnStateChanged.Invoke(stateId);
}

void StateManager::RollbackState() {
    ChangeState(m_previousState);
}

}  // namespace Vosk::Core
