/*
 * Turns stick events into speed and steering for the car. StartGame subscribes to the stick, and
 * from then on its events run OnStickDirectionChanged until Reset or OnDestroy drops the
 * subscription. A centred stick may hand over to keys and gamepad; otherwise the stick is rotated
 * into the car's frame, where its length sets the throttle and its direction chooses forward or
 * reverse.
 */
#include "pilots/player.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/cameras/camera_deoccluder.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/input/input_state.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "fx/camera_manager.h"
#include "input/drive_keys.h"
#include "input/virtual_stick.h"
#include "vehicles/car.h"

namespace Math = engine::Math;
using engine::Vector3;

void Player::Start() {
    if (m_car) m_car->SetPlayer(true);
}

void Player::StartGame() {
    m_stickSubscription.Reset();
    m_stickSubscription = engine::EventSubscription<engine::Vector2>(
        VirtualStick::OnSpeedDirectionChange,
        [this](engine::Vector2 value) { OnStickDirectionChanged(value); });
}

void Player::Reset() {
    Pilot::Reset();
    m_stickSubscription.Reset();
}

void Player::OnDestroy() {
    // The callback holds a raw this pointer, so the subscription must be gone before the object
    // is.
    m_stickSubscription.Reset();
}

void Player::OnStickDirectionChanged(const engine::Vector2& stick) {
    if (!m_car || !m_car->Alive() || !m_car->IsPlaying()) return;
    if (stick == engine::Vector2(0.0f) && DriveKeys::CarRelative()) {
        // No pointer on the stick: keys and gamepad, in the car's own frame.
        const DriveKeys keys = DriveKeys::Read(engine::Input::State());
        if (keys.Any()) {
            // Signed speed along the heading: negative while the car rolls backward.
            const float forward = Math::Dot(m_car->GetVelocity(), m_car->GetDirection());
            const DriveCommand command = CarRelativeCommand(keys, forward, m_car->GetMaxVelocity());
            m_car->SetSpeed(command.Speed);
            m_car->SetSteer(command.Steer);
            return;
        }
    }

    // The stick in the car's own frame: l.x along the car's right, l.z along its heading.
    Vector3 heading = m_car->GetDirection();
    heading.y = 0.0f;
    heading = Math::Normalized(heading);
    if (heading == Math::Zero3) heading = Math::Forward;  // pointing straight up or down: keep world axes
    // With the car facing world +x, a stick of (1, 0) becomes (0, 0, 1): straight ahead, no
    // steering.
    Vector3 local = Math::FromToRotation(heading, Math::Forward) * Vector3(stick.x, 0.0f, stick.y);

    float sign;
    if (m_car->GoesForward()) {
        // With a full stick, local.z at -0.4 keeps a forward car going forward, while -0.6 flips
        // it to reverse. The threshold is absolute, so a stick no longer than 0.5 never flips the
        // direction.
        sign = local.z < -c_reverseHysteresis ? -1.0f : 1.0f;
    } else {
        sign = local.z > c_reverseHysteresis ? 1.0f : -1.0f;
    }
    m_car->SetSpeed(Math::Magnitude(stick) * sign);
    m_car->SetSteer(local.x);
}

void Player::SetupCameras() {
    Vosk::FX::CameraManager* cameras = Vosk::FX::CameraManager::Instance();
    if (!cameras) {
        engine::Log::Warning("[Player] No camera manager to point at the player's car");
        return;
    }
    if (engine::VirtualCamera* game = cameras->GetVirtualCamera("GameCamera")) {
        engine::Transform* dummy = GetTransform()->Find("LookDummy");
        game->SetFollow(dummy);
        game->SetLookAt(dummy);
    }
    if (engine::VirtualCamera* intro = cameras->GetVirtualCamera("IntroCamera")) {
        intro->SetFollow(GetTransform());
        intro->SetLookAt(GetTransform());
    }
    // The look dummy leads the car by its speed; what must stay in sight is the car itself.
    for (const char* name : {"GameCamera", "IntroCamera"}) {
        engine::VirtualCamera* vcam = cameras->GetVirtualCamera(name);
        // A missing camera, or one without a deoccluder, is skipped; without a car model the
        // subject is this object's own transform.
        if (auto* sight = vcam ? vcam->GetComponent<engine::CameraDeoccluder>() : nullptr)
            sight->SetSubject(m_car && m_car->GetCarModel() ? m_car->GetCarModel() : GetTransform());
    }
}
