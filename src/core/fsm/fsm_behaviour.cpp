/*
 * Forwards Enter, Update and Exit to the current state; during Exit, CurrentState() still returns
 * the old one.
 */
#include "core/fsm/fsm_behaviour.h"

namespace Vosk::Tools::FSM {

void FSMBehaviour::ChangeState(IState* newState) {
    if (m_currentState) m_currentState->Exit();
    m_currentState = newState;
    if (m_currentState) m_currentState->Enter();
}

void FSMBehaviour::Update() {
    if (m_currentState) m_currentState->Update();
}

}  // namespace Vosk::Tools::FSM
