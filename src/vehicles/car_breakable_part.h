#pragma once
// A piece of a car's body that can come off. After every change of damage the car's damage model asks it
// to check its conditions on the damage zones; once they are met it breaks: it leaves the car for the
// arena as a free physical prop (layer "Props"), is thrown up and forward, and is destroyed
// m_destructionTime seconds later. When the car is destroyed every remaining piece breaks.
#include <vector>

#include "engine/scene/component.h"
#include "vehicles/breaking_part_condition.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

class CarBreakablePart : public engine::ComponentOf<CarBreakablePart> {
public:
    CarBreakablePart() = default;
    // A copy keeps the authored conditions by zone name; its zones are found again in its own car.
    CarBreakablePart(const CarBreakablePart& other);

    // --- authored settings ---
    std::vector<BreakingPartCondition> m_breakingConditions;
    // True: every condition must be met; false: any one suffices.
    bool m_mustValidateAll = false;
    // Impulse of the throw (N*s).
    float m_ejectionForce = 120.0f;
    // Seconds the loose piece stays in the arena.
    float m_destructionTime = 10.0f;
    // Mass (kg) of the body the piece gets when it breaks.
    float m_mass = 5.0f;

    // Set once the piece has broken off; it never re-attaches.
    bool m_broken = false;

    // Breaks the piece when its conditions are met (see m_mustValidateAll); nothing once broken.
    void CheckBreak();
    // Detaches the piece and throws it (called by CheckBreak, and for every piece when the car dies).
    void Break();
    // Breaks the piece unless it has broken already.
    void ForceBreak();

    engine::Rigidbody* GetBody() const { return m_rb; }

    void Awake() override;

private:
    bool ConditionsMet();
    void ResolveZones();

    engine::Collider* m_collider = nullptr;
    engine::Rigidbody* m_rb = nullptr;
    bool m_zonesResolved = false;
};
