#pragma once
// The on-screen stick of the in-game HUD. While the primary pointer is held anywhere on the screen, the
// knob (child "Stick") follows the pointer's offset from the stick's base, limited to m_maxAmplitude
// pixels, and the stick reports that offset scaled to at most 1. When the pointer is not held and the
// settings read keys in screen axes, the arrow keys / WASD, or a gamepad's left stick, give the value
// instead (same event, same range); a held pointer always wins. (Read in the car's frame, the default,
// keys and gamepad are the player's pilot's: see DriveKeys.) With nothing held the knob eases back to the
// centre and the value is (0, 0).
//
// The stick must sit on a canvas whose world coordinates are screen pixels (origin bottom left).
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/world_event.h"

// The event of every stick in one world (see VirtualStick::OnSpeedDirectionChange).
struct VirtualStickEvents {
    engine::Event<engine::Vector2> SpeedDirectionChange;
};

class VirtualStick : public engine::ComponentOf<VirtualStick> {
public:
    // Raised every frame while the stick is active, and once with (0, 0) when it is disabled: x screen
    // right, y screen up, length at most 1. Shared by every stick of the current world.
    static constexpr engine::WorldEvent<&VirtualStickEvents::SpeedDirectionChange> OnSpeedDirectionChange{};
    static engine::EventToken AddListener(engine::Event<engine::Vector2>::Handler handler) {
        return OnSpeedDirectionChange.Add(std::move(handler));
    }
    static void RemoveListener(engine::EventToken token) { OnSpeedDirectionChange.Remove(token); }

    // Radius in screen pixels within which the knob moves; this offset gives a full value of 1.
    float m_maxAmplitude = 30.0f;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    engine::Transform* GetKnob() const { return m_stick; }

    // Gamepad stick deflections below this are ignored.
    static constexpr float c_gamepadDeadZone = 0.2f;

private:
    // Value from the keyboard or the gamepad; (0, 0) when neither is used.
    static engine::Vector2 ReadKeysAndGamepad();
    void Raise(const engine::Vector2& value);

    engine::Transform* m_stick = nullptr;
};
