#pragma once
// Minimal finite-state machine component: one current state, updated every frame. The states are owned
// by the caller and must outlive their time as current state.
#include "core/fsm/i_state.h"
#include "engine/scene/component.h"

namespace Vosk::Tools::FSM {

class FSMBehaviour : public engine::ComponentOf<FSMBehaviour> {
public:
    FSMBehaviour() = default;
    // A copy starts with no state: the states belong to the original's owner.
    FSMBehaviour(const FSMBehaviour& other) : ComponentOf(other) {}

    // Exit of the current state (if any), then `newState` becomes current and gets Enter. Null: no state.
    void ChangeState(IState* newState);
    IState* CurrentState() const { return m_currentState; }

protected:
    void Update() override;

private:
    IState* m_currentState = nullptr;
};

}  // namespace Vosk::Tools::FSM
