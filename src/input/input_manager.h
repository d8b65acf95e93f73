/*
 * Declares the singleton component that follows one pointer's gesture from press to release.
 * Update is the per-frame entry, the private Resolve methods split the work into press, hold and
 * release, and the positions, flag and timer at the bottom persist between frames. Listeners
 * subscribe to the public events, while the public fields tune recognition.
 */
#pragma once
// Gesture recogniser: turns the first touch (or the primary pointer) into tap-down, tap, hold and swipe
// events. Distances in screen pixels (origin bottom left), times in seconds of game time.
#include "core/singleton_mb.h"
#include "engine/base/math.h"
#include "engine/scene/event.h"

namespace Vosk::Inputs {

class InputManager : public engine::ComponentOf<InputManager, Core::SingletonMB<InputManager>> {
public:
    enum class HoldType { ScreenPosition = 0, DeltaFromStart = 1, DeltaFromPrevious = 2, VirtualStick = 3 };

    // Taps and swipes start enabled, holds start disabled. The default distances leave a gap, 10
    // pixels at most for a tap and 100 at least for a swipe, so keep the first below the second
    // when tuning.
    bool m_tapEnabled = true;
    float m_maxTapTime = 0.5f;
    float m_maxTapDistance = 10.0f;
    bool m_swipeEnabled = true;
    bool m_swipeXEnabled = true;
    bool m_swipeYEnabled = true;
    float m_minSwipeAmplitude = 100.0f;
    float m_maxSwipeTime = 2.0f;
    bool m_holdEnabled = false;
    HoldType m_holdType = HoldType::DeltaFromPrevious;
    float m_maxDistanceFromVirtualStick = 50.0f;

    engine::Event<engine::Vector2> OnInputTapDownEvent;
    engine::Event<engine::Vector2> OnInputTapEvent;
    engine::Event<engine::Vector2> OnInputHoldStartEvent;
    engine::Event<engine::Vector2> OnInputHoldMoveEvent;
    engine::Event<engine::Vector2> OnInputHoldStopEvent;
    engine::Event<engine::Vector2> OnInputSwipeEvent;
    // These four carry no payload; a listener that needs a vector has to use OnInputSwipeEvent.
    engine::Event<> OnInputSwipeLeft;
    engine::Event<> OnInputSwipeRight;
    engine::Event<> OnInputSwipeUp;
    engine::Event<> OnInputSwipeDown;

    // Returns the stored flag without polling the device.
    bool IsDown() const { return m_tapDown; }

    void Update() override;

private:
    void HandleTouchInput();
    void HandleKeyboardInput();
    void ResolveButtonDown(const engine::Vector3& position);
    void ResolveButtonHold(const engine::Vector3& position);
    void ResolveButtonUp(const engine::Vector3& position);
    engine::Vector2 HoldValue(const engine::Vector3& position);
    void ResolveSwipe(const engine::Vector3& travel);
    void ResolveTap(const engine::Vector3& travel);

    engine::Vector3 m_touchStartPosition{0.0f};
    engine::Vector3 m_touchPreviousPosition{0.0f};
    engine::Vector3 m_virtualStickPosition{0.0f};
    bool m_tapDown = false;
    float m_tapTime = 0.0f;
};

}  // namespace Vosk::Inputs
