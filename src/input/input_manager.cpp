#include "input/input_manager.h"

#include <cmath>

#include "engine/input/input_state.h"
#include "engine/scene/time.h"

namespace Vosk::Inputs {

using engine::Vector2;
using engine::Vector3;

void InputManager::Update() {
    // The platform reports the mouse as the first touch; a source without touches (a script driving the
    // pointer only) goes through the pointer reader instead.
    if (engine::Input::TouchCount() > 0)
        HandleTouchInput();
    else
        HandleKeyboardInput();
}

void InputManager::HandleTouchInput() {
    const engine::Touch& touch = engine::Input::GetTouch(0);
    const Vector3 position(touch.Position.x, touch.Position.y, 0.0f);
    switch (touch.Phase) {
        case engine::TouchPhase::Began:
            ResolveButtonDown(position);
            break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            ResolveButtonHold(position);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            ResolveButtonUp(position);
            break;
    }
}

void InputManager::HandleKeyboardInput() {
    const Vector2 pointer = engine::Input::MousePosition();
    const Vector3 position(pointer.x, pointer.y, 0.0f);
    if (engine::Input::GetMouseButtonDown(0)) ResolveButtonDown(position);
    if (engine::Input::GetMouseButton(0))
        ResolveButtonHold(position);
    else
        ResolveButtonUp(position);
}

void InputManager::ResolveButtonDown(const Vector3& position) {
    m_tapDown = true;
    m_touchStartPosition = m_touchPreviousPosition = m_virtualStickPosition = position;
    m_tapTime = engine::Time::GameTime();
    const Vector2 start(m_touchStartPosition.x, m_touchStartPosition.y);
    if (m_tapEnabled) OnInputTapDownEvent.Invoke(start);
    if (m_holdEnabled) OnInputHoldStartEvent.Invoke(start);
}

void InputManager::ResolveButtonHold(const Vector3& position) {
    if (m_holdEnabled && OnInputHoldMoveEvent.HasSubscribers())
        OnInputHoldMoveEvent.Invoke(HoldValue(position));
    m_touchPreviousPosition = position;
}

void InputManager::ResolveButtonUp(const Vector3& position) {
    if (!m_tapDown) return;
    if (m_holdEnabled && OnInputHoldStopEvent.HasSubscribers())
        OnInputHoldStopEvent.Invoke(HoldValue(position));
    const Vector3 travel = position - m_touchStartPosition;
    ResolveSwipe(travel);
    ResolveTap(travel);
    m_tapDown = false;
}

Vector2 InputManager::HoldValue(const Vector3& p) {
    switch (m_holdType) {
        case HoldType::DeltaFromStart:
            return {p.x - m_touchStartPosition.x, p.y - m_touchStartPosition.y};
        case HoldType::DeltaFromPrevious:
            return {p.x - m_touchPreviousPosition.x, p.y - m_touchPreviousPosition.y};
        case HoldType::VirtualStick: {
            const float radius = m_maxDistanceFromVirtualStick;
            const Vector3 origin = m_virtualStickPosition;
            const Vector2 value(engine::Math::Clamp((p.x - origin.x) / radius, -1.0f, 1.0f),
                                engine::Math::Clamp((p.y - origin.y) / radius, -1.0f, 1.0f));
            if (engine::Math::Distance(p, origin) > radius) {
                // Drag the floating origin behind the finger so it stays exactly one radius away.
                m_virtualStickPosition = p + radius * engine::Math::Normalized(origin - p);
            }
            return value;
        }
        case HoldType::ScreenPosition:
            break;
    }
    return {p.x, p.y};
}

void InputManager::ResolveSwipe(const Vector3& d) {
    if (!m_swipeEnabled) return;
    const float minSqr = m_minSwipeAmplitude * m_minSwipeAmplitude;
    if (engine::Math::SqrMagnitude(d) < minSqr) return;
    if (engine::Time::GameTime() - m_tapTime > m_maxSwipeTime) return;
    OnInputSwipeEvent.Invoke(Vector2(d.x, d.y));
    const bool horizontal = m_swipeXEnabled && (!m_swipeYEnabled || std::fabs(d.x) >= std::fabs(d.y));
    if (horizontal) {
        if (d.x * d.x < minSqr) return;
        if (d.x < 0.0f)
            OnInputSwipeLeft.Invoke();
        else
            OnInputSwipeRight.Invoke();
    } else if (m_swipeYEnabled) {
        if (d.y * d.y < minSqr) return;
        if (d.y < 0.0f)
            OnInputSwipeDown.Invoke();
        else
            OnInputSwipeUp.Invoke();
    }
}

void InputManager::ResolveTap(const Vector3& d) {
    if (!m_tapEnabled) return;
    if (engine::Math::SqrMagnitude(d) > m_maxTapDistance * m_maxTapDistance) return;
    if (engine::Time::GameTime() - m_tapTime > m_maxTapTime) return;
    OnInputTapEvent.Invoke(Vector2(m_touchStartPosition.x, m_touchStartPosition.y));
}

}  // namespace Vosk::Inputs
