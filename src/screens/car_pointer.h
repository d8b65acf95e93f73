#pragma once
// One opponent marker of the in-game HUD. While its car is on screen the marker ("OnScreen") sits on the
// car with the pilot's login in the car's colour; off screen it turns into an arrow ("OffScreen") pinned to
// the screen edge and turned toward the car. Lives on a screen-space canvas: positions are screen pixels,
// origin bottom left.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class Car;

class CarPointer : public engine::ComponentOf<CarPointer> {
public:
    // Follows `target`: paints both parts in its colour, writes the login, and hides both parts until the
    // next frame places them.
    void Init(Car* target);
    void Update() override;

    Car* GetTarget() const { return m_car.Get(); }
    engine::GameObject* GetOffScreen() const { return m_offScreen; }
    engine::GameObject* GetOnScreen() const { return m_onScreen; }
    // The login label above the on-car marker (null when the template has none).
    engine::GameObject* GetNickName() const { return m_nickName; }
    // Distance of the car in front of the camera at the last placement, units (negative: behind it).
    float Depth() const { return m_depth; }

    // Angle in degrees at `center` between `position` and `right` (law of cosines), signed by whether
    // `position` lies above the horizontal line through `center`. 0 when `position` is the centre itself.
    static float EdgeAngle(const engine::Vector2& center, const engine::Vector2& right,
                           const engine::Vector2& position);

    // Where the arrow of a car behind the camera goes: from `center` along `direction` (the car's offset
    // across the view, right and up in pixels' axes) to the first screen edge. Straight behind points down.
    static engine::Vector2 PinAlong(const engine::Vector2& center, const engine::Vector2& direction,
                                    float width, float height);

private:
    void Hide();

    engine::GameObject* m_offScreen = nullptr;
    engine::GameObject* m_onScreen = nullptr;
    engine::GameObject* m_nickName = nullptr;
    float m_depth = 0.0f;
    engine::Ref<Car> m_car;
    engine::Vector2 m_center{0.0f};  // screen centre, pixels, taken at Init
    engine::Vector2 m_right{0.0f};   // middle of the right edge, pixels, taken at Init
    engine::Ref<engine::Camera> m_camera;
};
