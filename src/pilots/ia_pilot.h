#pragma once
// Drives an opponent: full throttle on the ground, steering from a fixed priority list evaluated every
// frame — avoid what the sensors touch, ram the closest car when one is near, otherwise wander with
// occasional random swerves.
#include "core/types/min_max.h"
#include "pilots/pilot.h"

class CarSensor;

class IAPilot : public engine::ComponentOf<IAPilot, Pilot> {
public:
    // Seconds between random swerve decisions.
    Vosk::Types::MinMaxFloat m_randomDecisionTime{5.0f, 10.0f};

    // Steering values (positive turns right).
    static constexpr float c_swerveSteer = 0.4f;
    static constexpr float c_closeSteer = 2.0f;
    static constexpr float c_farSteer = 4.0f;
    // A target closer than this is chased; ahead means a heading dot (unnormalised offset) of at least this.
    static constexpr float c_chaseDistance = 40.0f;
    static constexpr float c_aheadDot = 0.66f;

    void Awake() override;
    void Update() override;
    void StartGame() override;
    void Reset() override;

private:
    void ResolveSensors();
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
};
