/*
 * Drives one car at full throttle, holding a random steer inside the rim and overriding it
 * outside.
 */
#include "scenarios/swerving_pilot.h"

#include "engine/scene/random.h"
#include "engine/scene/time.h"
#include "vehicles/car.h"

namespace derby::scenarios {

using engine::Vector3;
namespace Math = engine::Math;

void SwervingPilot::Update() {
    if (!m_car || !m_car->IsPlaying() || !m_car->Alive()) return;
    m_timer -= engine::Time::DeltaTime();
    if (m_timer <= 0.0f) {
        m_timer = 1.0f;
        m_swerve = engine::Random::Range(-1.0f, 1.0f);
    }
    const Vector3 p = m_car->GetPosition();
    float steer = m_swerve;
    // Height is ignored: at (60, 5, 40) the ground distance is about 72, beyond the default 70, so
    // full lock replaces the swerve.
    if (Math::Magnitude(Vector3(p.x, 0, p.z)) > m_rimRadius) {
        const float angle = Math::SignedAngle(m_car->GetDirection(), -Vector3(p.x, 0, p.z), Math::Up);
        steer = angle > 0.0f ? 1.0f : -1.0f;
    }
    m_car->SetSpeed(1.0f);
    m_car->SetSteer(steer);
}

}  // namespace derby::scenarios
