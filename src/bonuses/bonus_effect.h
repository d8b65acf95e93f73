#pragma once
// Base of the effects a bonus crate gives: a component added to the car's root object at pickup and
// started at once (Execute). A car carries at most one effect; it ends (Complete) when its time runs out,
// when the car takes another crate, or when the car's match ends or the car dies. Complete removes the
// component at the end of the frame; calling it again does nothing.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

class Car;

class BonusEffect : public engine::ComponentOf<BonusEffect> {
public:
    BonusEffect() = default;
    // A copy is a fresh, unstarted effect.
    BonusEffect(const BonusEffect& other) : ComponentOf(other) {}

    // Starts the effect: finds the car on the same object and begins watching it for death.
    virtual void Execute();
    // Ends the effect and removes it from the car at the end of the frame. Overrides undo their work
    // first (only when IsCompleted is still false) and then call this.
    virtual void Complete();

    bool IsExecuted() const { return m_executed; }
    bool IsCompleted() const { return m_completed; }
    Car* GetCar() const { return m_car; }
    // The running effect of a car (one that has not completed), or null.
    static BonusEffect* ActiveOn(const Car* car);

    void Update() override;
    void OnDestroy() override;

protected:
    // Removes this component from its object at the end of the frame.
    void SelfDestroy();

    Car* m_car = nullptr;  // on the same object: lives as long as this component

private:
    // The car's death (explosion or kill) and the end of its match end the effect at once.
    void WatchCar();

    engine::EventSubscription<const std::string&, const engine::Color&, bool> m_deathWatch;
    bool m_executed = false;
    bool m_completed = false;
    bool m_carWasPlaying = false;
};
