#pragma once
// One state of an FSMBehaviour.
namespace Vosk::Tools::FSM {

class IState {
public:
    virtual ~IState() = default;
    virtual void Enter() = 0;
    virtual void Update() = 0;
    virtual void Exit() = 0;
};

}  // namespace Vosk::Tools::FSM
