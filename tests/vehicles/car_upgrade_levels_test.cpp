// Every upgrade level of every stat of every car makes a difference a player feels, measured by driving
// on real Bullet with the stats the cars manager gives for each level: the top speed reached on a long
// straight (speed), the turn rate at full lock (steer), and the damage taken from the same ram
// (strength).
#include <cmath>
#include <map>
#include <string>

#include "game/cars_manager.h"
#include "prefabs/cars/car_tuning.h"
#include "vehicles/combat_fixture.h"

namespace {

using derby::test::CombatTest;
using engine::Vector3;
namespace Math = engine::Math;

// The smallest gain from one level to the next that a player notices, as a fraction of the lower level.
constexpr float c_feltGain = 0.05f;

class CarUpgradeLevelsTest : public CombatTest {
protected:
    CarUpgradeLevelsTest() {
        m_cars = World().CreateGameObject("CarsManager")->AddComponent<CarsManager>();
        const CarStatRanges ranges = LoadCarTuning().StatRanges;
        m_cars->m_velocityRange = {ranges.VelocityMin, ranges.VelocityMax};
        m_cars->m_accelerationRange = {ranges.AccelerationMin, ranges.AccelerationMax};
        m_cars->m_steeringRange = {ranges.SteeringMin, ranges.SteeringMax};
        m_cars->m_damageMultiplierRange = {ranges.DamageMultiplierMin, ranges.DamageMultiplierMax};
    }

    // A started car of template `id` at `position` facing along `heading`, with the stats of the levels.
    Car* StartedCar(const std::string& id, Vector3 position, Vector3 heading, int speed, int steer,
                    int strength) {
        Car* car = SpawnCar(id, position);
        StepFrames(2);
        car->GetCarModel()->SetRotation(Math::LookRotation(heading));
        m_cars->SetCarStats(car, speed, steer, strength);
        car->StartGame();
        return car;
    }

    // Highest ground speed over a full-throttle run along +x, from a standing start across the arena.
    float TopSpeed(const std::string& id, int level) {
        Car* car = StartedCar(id, {-88, 0, 30}, Math::Right, level, 0, 0);
        PilotOf(car)->Speed = 1.0f;
        float best = 0.0f;
        for (int frame = 0; frame < 4 * 60 && car->GetPosition().x < 85.0f; ++frame) {
            StepFrame();
            Vector3 v = car->GetVelocity();
            v.y = 0.0f;
            best = std::max(best, Math::Magnitude(v));
        }
        engine::DestroyImmediate(car->GetGameObject());
        return best;
    }

    // Degrees per second the heading turns at full lock, after getting up to speed.
    float TurnRate(const std::string& id, int level) {
        Car* car = StartedCar(id, {-60, 0, 30}, Math::Right, 0, level, 0);
        PilotOf(car)->Speed = 1.0f;
        StepSeconds(1.0f);
        const Vector3 before = car->GetDirection();
        PilotOf(car)->Steer = 1.0f;
        StepSeconds(0.5f);
        const float turned = std::fabs(Math::SignedAngle(before, car->GetDirection(), Math::Up));
        engine::DestroyImmediate(car->GetGameObject());
        return turned / 0.5f;
    }

    // Condition lost over all zones of a standing car of template `id` when the same car rams its side
    // at the same speed.
    float DamageTaken(const std::string& id, int level) {
        Car* victim = StartedCar(id, {0, 0, 30}, Math::Forward, 0, 0, level);
        Car* rammer = StartedCar("car_rally", {-14, 0, 30}, Math::Right, 0, 0, 5);
        auto lostOf = [victim] {
            float lost = 0.0f;
            for (CarDamagePoint* zone : victim->GetDamages()->DamagePoints())
                lost += 1.0f - zone->Condition();
            return lost;
        };
        // One blow: the rammer lifts off once it has landed, then both settle.
        PilotOf(rammer)->Speed = 0.6f;
        for (int frame = 0; frame < 3 * 60 && lostOf() == 0.0f; ++frame)
            StepFrame();
        PilotOf(rammer)->Speed = 0.0f;
        StepSeconds(0.5f);
        const float lost = lostOf();
        EXPECT_TRUE(victim->Alive()) << id << " strength " << level << ": the ram must not wreck it";
        engine::DestroyImmediate(victim->GetGameObject());
        engine::DestroyImmediate(rammer->GetGameObject());
        return lost;
    }

    CarsManager* m_cars = nullptr;
};

TEST_F(CarUpgradeLevelsTest, EveryLevelOfEveryStatOnEveryCarIsFelt) {
    for (const std::string& id : CarTemplateIds()) {
        SCOPED_TRACE(id);
        float lastSpeed = 0.0f, lastTurn = 0.0f, lastDamage = 0.0f;
        for (int level = 0; level <= 5; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const float speed = TopSpeed(id, level);
            const float turn = TurnRate(id, level);
            const float damage = DamageTaken(id, level);
            RecordProperty(id + "_level" + std::to_string(level), std::to_string(speed) + " m/s, " +
                                                                      std::to_string(turn) + " deg/s, " +
                                                                      std::to_string(damage) + " damage");
            std::printf("%s level %d: top speed %.1f, turn %.0f deg/s, damage %.3f\n", id.c_str(), level,
                        speed, turn, damage);
            EXPECT_GT(damage, 0.0f) << "the ram lands";
            if (level > 0) {
                EXPECT_GE(speed, lastSpeed * (1.0f + c_feltGain)) << "top speed";
                EXPECT_GE(turn, lastTurn * (1.0f + c_feltGain)) << "turn rate";
                EXPECT_LE(damage, lastDamage * (1.0f - c_feltGain)) << "damage taken";
            }
            lastSpeed = speed;
            lastTurn = turn;
            lastDamage = damage;
        }
        // The speed stat's top level is reached: nothing caps the car short of it.
        EXPECT_GE(lastSpeed, 0.95f * m_cars->m_velocityRange.max);
    }
}

}  // namespace
