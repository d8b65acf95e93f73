#pragma once
// The marker that picks the player's car out of a pile-up: a bright arrow floating over the car, pointing
// down at it, bobbing and turning slowly, always upright whatever the car does. It hides with the dead car.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Car;

class PlayerMarker : public engine::ComponentOf<PlayerMarker> {
public:
    static constexpr const char* c_objectName = "PlayerMarker";

    float Height = 3.4f;        // arrow tip above the car's body origin, units (times the car's scale)
    float BobAmplitude = 0.3f;  // units
    float BobFrequency = 1.2f;  // hertz
    float TurnSpeed = 90.0f;    // degrees per second about the vertical

    // Adds the marker (its own child object with the arrow mesh) to `car`; one per car.
    static PlayerMarker* AttachTo(Car& car);

    void Awake() override;
    void LateUpdate() override;

    // World position of the arrow's tip this frame.
    engine::Vector3 TipPosition() const;

private:
    engine::Ref<Car> m_car;
    engine::GameObject* m_arrow = nullptr;
    float m_phase = 0.0f;
};
