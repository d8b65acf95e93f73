#pragma once
// The application state machine: the current state is a string id from the "StateIds" list and every
// change is broadcast synchronously as OnStateChanged.
#include <optional>
#include <string>

#include "core/id_list.h"
#include "core/singleton_mb.h"
#include "engine/scene/event.h"

namespace Vosk::Core {

class StateManager : public engine::ComponentOf<StateManager, SingletonMB<StateManager>> {
public:
    // Raised with the id of the state just entered, subscribers in subscription order.
    engine::Event<const std::string&> OnStateChanged;

    const std::string& CurrentState() const { return m_currentState; }
    const std::string& PreviousState() const { return m_previousState; }
    // Unknown ids are refused with "[StateManager] Unknown State Id : <id>"; nothing changes.
    void ChangeState(const std::string& stateId);
    void RollbackState();
    const std::optional<IdList>& Ids() const { return m_ids; }

protected:
    void Awake() override;

private:
    std::optional<IdList> m_ids;
    std::string m_currentState;
    std::string m_previousState;
};

}  // namespace Vosk::Core
