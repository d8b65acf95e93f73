/*
 * Steers by writing a synthetic pointer into the input state, which VirtualStick then reads like a
 * real press. Each poll picks a goal, turns it into a flat direction and presses the matching
 * point around the stick's base.
 */
#include "pilots/autopilot.h"

#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "game/level_manager.h"
#include "input/virtual_stick.h"
#include "vehicles/car.h"

void Autopilot::Poll(engine::InputState& state, float) {
    engine::World* world = engine::World::Current();
    VirtualStick* stick = world->FindObjectOfType<VirtualStick>();
    CarsManager* cars = CarsManager::Instance();
    Car* player = cars ? cars->GetPlayerCar() : nullptr;
    m_pressing = false;
    if (!stick || !player || !player->Alive() || !player->IsPlaying()) {
        // Releases the pointer where it is, so an earlier press does not keep steering.
        state.SetPointer(state.MousePosition(), false);
        return;
    }
    const engine::Vector3 position = player->GetPosition();
    // The arena centre stays the goal when no other car is found.
    engine::Vector3 goal(0.0f);
    float distance = 0.0f;
    if (Car* target = cars->GetClosestCar(player, distance)) goal = target->GetPosition();

    const LevelManager* levels = LevelManager::Instance();
    const float radius = levels && levels->GetArena() ? levels->GetArena()->Radius() : 100.0f;
    const engine::Vector2 flat(position.x, position.z);
    if (engine::Math::Magnitude(flat) > radius * m_rimFraction) goal = engine::Vector3(0.0f);

    engine::Vector3 direction = goal - position;
    direction.y = 0.0f;
    direction = engine::Math::Normalized(direction);
    if (direction == engine::Vector3(0.0f)) direction = player->GetDirection();
    // The stick reads screen right as world +x and screen up as world +z.
    const engine::Vector3 base = stick->GetTransform()->GetPosition();
    // A full-amplitude offset gives a stick value of length 1: direction (0.6, 0, 0.8) with
    // amplitude 30 presses 18 right and 24 up, read back as (0.6, 0.8).
    const float reach = stick->m_maxAmplitude;
    state.SetPointer({base.x + direction.x * reach, base.y + direction.z * reach}, true);
    m_pressing = true;
}
