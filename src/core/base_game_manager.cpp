/*
 * Start subscribes before it asks for "menu", so the OnStateChanged hook hears that first state
 * too. The token and the Ref to the state manager that issued it belong together: Unsubscribe
 * clears both, and Start, OnDestroy and the destructor all go through it.
 */
#include "core/base_game_manager.h"

#include "core/save_manager.h"
#include "engine/scene/application.h"

namespace Vosk::Core {

BaseGameManager::~BaseGameManager() {
    Unsubscribe();
}

void BaseGameManager::Start() {
    engine::Application::SetTargetFrameRate(m_targetFramerate);
    StateManager* states = StateManager::Instance();
    if (!states) return;
    // Without this a second Start would leave the earlier handler registered, and each state would
    // be reported twice.
    Unsubscribe();
    m_subscribedTo.Reset(states);
    m_stateToken =
        states->OnStateChanged.Add([this](const std::string& stateId) { OnStateChanged(stateId); });
    states->ChangeState("menu");
}

void BaseGameManager::OnDestroy() {
    Unsubscribe();
}

void BaseGameManager::Unsubscribe() {
    // The state manager may already be gone (scene teardown); then there is nothing to remove from.
    if (StateManager* states = m_subscribedTo.Get()) states->OnStateChanged.Remove(m_stateToken);
    m_subscribedTo.Reset();
    m_stateToken = 0;
}

void BaseGameManager::CompleteLevel(bool hasWon) {
    if (!hasWon) return;
    if (SaveManager* save = SaveManager::Instance()) save->GoToNextLevel();
}

}  // namespace Vosk::Core
