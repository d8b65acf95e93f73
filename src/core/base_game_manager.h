#pragma once
// Framework base of the top-level game manager: asks the engine for the frame rate and puts the state
// machine in its first state ("menu"). Subclasses (the game's GameManager) are reached as
// BaseGameManager::Instance().
#include <string>

#include "core/singleton_mb.h"
#include "core/state_manager.h"
#include "engine/scene/event.h"

namespace Vosk::Core {

class BaseGameManager : public engine::ComponentOf<BaseGameManager, SingletonMB<BaseGameManager>> {
public:
    BaseGameManager() = default;
    // A copy subscribes on its own Start, never through the original's token.
    BaseGameManager(const BaseGameManager& other)
        : ComponentOf(other), m_targetFramerate(other.m_targetFramerate) {}
    ~BaseGameManager() override;

    // Frames per second asked of the engine when the manager starts.
    int m_targetFramerate = 60;

    // Here: a won level advances the saved level by one (when the save store exists).
    virtual void CompleteLevel(bool hasWon);

protected:
    // Sets the frame rate, subscribes OnStateChanged to the state manager, then enters "menu".
    void Start() override;
    void OnDestroy() override;
    // Called with every state entered, from "menu" at start on. Empty here.
    virtual void OnStateChanged(const std::string& stateId) { (void)stateId; }

private:
    void Unsubscribe();
    engine::Ref<StateManager> m_subscribedTo;
    engine::EventToken m_stateToken = 0;
};

}  // namespace Vosk::Core
