#include "game/autopilot.h"

#include <algorithm>

#include "bonuses/bonus.h"
#include "bonuses/bonus_manager.h"
#include "engine/input/input_state.h"
#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "game/level_manager.h"
#include "input/virtual_stick.h"
#include "vehicles/car.h"

void Autopilot::Poll(engine::InputState& state, float) {
    engine::World* world = engine::World::Current();
    // The stick stays hidden through the countdown: look among inactive objects too, or the whole scene
    // is searched every frame until it shows.
    if (!m_stick) m_stick.Reset(world->FindObjectOfType<VirtualStick>(true));
    VirtualStick* stick = m_stick.Get();
    CarsManager* cars = CarsManager::Instance();
    Car* player = cars ? cars->GetPlayerCar() : nullptr;
    if (!stick || !player || !player->Alive() || !player->IsPlaying()) {
        state.SetPointer(state.MousePosition(), false);
        return;
    }
    const engine::Vector3 position = player->GetPosition();
    const LevelManager* levels = LevelManager::Instance();
    const float radius = levels && levels->GetArena() ? levels->GetArena()->Radius() : 100.0f;
    const auto fromCentre = [](const engine::Vector3& p) {
        return engine::Math::Magnitude(engine::Vector2(p.x, p.z));
    };

    // Ram the closest car where it will be (its velocity over the time to close the gap, at most 1 s);
    // near the rim, stop following a car that is even farther out and come back toward the centre.
    engine::Vector3 goal(0.0f);
    float distance = 0.0f;
    bool backFromRim = false;
    if (Car* target = cars->GetClosestCar(player, distance)) {
        const float speed = std::max(engine::Math::Magnitude(player->GetVelocity()), 5.0f);
        const float lead = std::min(distance / speed, 1.0f);
        goal = target->GetPosition() + target->GetVelocity() * lead;
        // A crate lying nearer than the car to ram is picked up first, as a player would.
        if (BonusManager* bonuses = BonusManager::Instance()) {
            float nearest = std::min(distance, m_crateReach);
            for (Bonus* crate : bonuses->GetComponentsInChildren<Bonus>()) {
                if (crate->IsTaken()) continue;
                const float d = engine::Math::Magnitude(crate->GetTransform()->GetPosition() - position);
                if (d < nearest) {
                    nearest = d;
                    goal = crate->GetTransform()->GetPosition();
                }
            }
        }
        // A car slides on through a turn at speed: judge the rim by where it will be.
        engine::Vector3 velocity = player->GetVelocity();
        velocity.y = 0.0f;
        const engine::Vector3 ahead = position + velocity * m_rimLookAhead;
        const bool atRim = fromCentre(ahead) > radius * m_rimFraction;
        backFromRim =
            atRim && (fromCentre(goal) > fromCentre(position) + m_rimMargin || fromCentre(ahead) > radius);
        if (backFromRim) goal = engine::Vector3(0.0f);
    }

    engine::Vector3 direction = goal - position;
    direction.y = 0.0f;
    direction = engine::Math::Normalized(direction);
    engine::Vector3 heading = player->GetDirection();
    heading.y = 0.0f;
    heading = engine::Math::Normalized(heading);
    if (direction == engine::Vector3(0.0f)) direction = heading;
    // A car turns on a circle whose size does not depend on its speed, so a target close beside it can
    // be circled for ever: drive on straight for a moment to come back at it from farther out. Not at
    // the rim (a car driving beside it would lead it over the edge), and after each run a turn back at
    // the target at least as long, or a car keeping pace beside it would hold it straight for ever.
    const double now = world->GetTime().GameTime;
    if (backFromRim) {
        m_extendUntil = 0.0;
    } else if (now < m_extendUntil) {
        direction = heading;
    } else if (now >= m_extendUntil + m_extendTime && distance < m_closeDistance &&
               engine::Math::Angle(heading, direction) > m_besideAngle) {
        m_extendUntil = now + m_extendTime;
        direction = heading;
    }
    // The stick reads screen right as world +x and screen up as world +z.
    const engine::Vector3 base = stick->GetTransform()->GetPosition();
    const float reach = stick->m_maxAmplitude;
    state.SetPointer({base.x + direction.x * reach, base.y + direction.z * reach}, true);
}
