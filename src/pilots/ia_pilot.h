#pragma once
// Drives an opponent: full throttle on the ground, steering from a fixed priority list evaluated every
// frame — avoid what the close sensors touch, turn back in before driving off the rim, hunt the closest
// living car (wherever it is) by aiming where it is going, otherwise wander with occasional random
// swerves. Two habits keep a hunt from stalling: a car circling a target beside it drives on straight for
// a moment to come back at it from farther out, and a car that makes no headway under full throttle
// (wedged against a wall, a step or another car, on a slope or on the flat) backs out and turns.
#include "core/types/min_max.h"
#include "engine/base/math.h"
#include "vehicles/pilot.h"

class Car;
class CarSensor;

class IAPilot : public engine::ComponentOf<IAPilot, Pilot> {
public:
    // Seconds between random swerve decisions.
    Vosk::Types::MinMaxFloat m_randomDecisionTime{5.0f, 10.0f};

    // Steering values (positive turns right).
    static constexpr float c_swerveSteer = 0.4f;
    static constexpr float c_closeSteer = 2.0f;
    static constexpr float c_farSteer = 4.0f;
    // Aiming at a target: the steering grows with the angle to the aim point and is full (c_closeSteer)
    // from this many degrees on; within the dead zone the car drives straight at it.
    static constexpr float c_fullAimAngle = 25.0f;
    static constexpr float c_aimDeadZone = 3.0f;
    // The aim point leads the target by its velocity over the time to close the gap, at most this long.
    static constexpr float c_maxLead = 1.0f;
    // Near the rim — where the car will be in c_rimLookAhead seconds at its present velocity lies this
    // far inside the arena's radius or beyond — a car heading outward (its heading more than this dot
    // product away from the centre) turns back in, unless its aim point lies nearer the centre than the
    // car itself.
    static constexpr float c_rimLookAhead = 1.0f;
    static constexpr float c_rimMargin = 8.0f;
    static constexpr float c_outwardDot = 0.25f;
    // A target closer than this and more than c_orbitAngle degrees off the heading is being circled:
    // drive on straight for c_extendTime seconds first, then turn back at it for at least as long.
    static constexpr float c_orbitDistance = 14.0f;
    static constexpr float c_orbitAngle = 70.0f;
    static constexpr float c_extendTime = 0.7f;
    // Under full throttle on the ground, less headway than c_stuckDistance units over c_stuckTime seconds
    // means wedged: back out for c_backOutTime seconds, turning.
    static constexpr float c_stuckTime = 1.5f;
    static constexpr float c_stuckDistance = 2.0f;
    static constexpr float c_backOutTime = 1.0f;

    void Awake() override;
    void Update() override;
    void StartGame() override;
    void Reset() override;

    // Whether the car is backing out of a wedge.
    bool BackingOut() const;

private:
    void ResolveSensors();
    // Where to aim at `target` (distance away): its position led by its velocity; the origin without one.
    engine::Vector3 AimPoint(const Car* target, float distance) const;
    // Rule "rim": true when it steered the car back toward the centre.
    bool TurnBackFromRim(const engine::Vector3& aimPoint, bool hasTarget);
    // Steers toward a world point with steering proportional to the angle, at most c_closeSteer.
    void SteerToward(const engine::Vector3& point);
    // Tracks headway under throttle; starts a back-out when the car is wedged.
    void WatchHeadway(float now);
    void Steer(float steer);
    void GoStraight() { Steer(0.0f); }
    void NextRandomDecision(float time);
    void PickRandomDecision();
    bool Hits(const CarSensor* sensor) const;

    CarSensor* m_sensorFarFront = nullptr;
    CarSensor* m_sensorFarLeft = nullptr;
    CarSensor* m_sensorFarRight = nullptr;
    CarSensor* m_sensorCloseFront = nullptr;
    CarSensor* m_sensorCloseLeft = nullptr;
    CarSensor* m_sensorCloseRight = nullptr;

    // Game time until which the car drives on straight past a circled target.
    float m_extendUntil = -1.0f;
    // Headway watch: where and when the current sample started; back-out end time and its steering.
    engine::Vector3 m_headwayFrom{0.0f};
    float m_headwaySince = -1.0f;
    float m_backOutUntil = -1.0f;
    float m_backOutSteer = 1.0f;
};
