/*
 * Turns a mouse press on this object's collider into an upward impulse and a random spin. Awake
 * finds the car and the body, Update casts a ray through the pointer on the frame the button goes
 * down, and OnPointerDown applies the impulses only if the player's car is off the ground and
 * nearly still.
 */
#include "pilots/tap_to_recover.h"

#include "engine/input/input_state.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/random.h"
#include "vehicles/car.h"

void TapToRecover::Awake() {
    m_car = GetComponentInParent<Car>();
    if (!m_car) return;
    // Only colliders of the car bodies' layer receive presses.
    m_pointerMask = engine::LayerMask::GetMask({"CarCollider"});
    m_rb = GetComponent<engine::Rigidbody>();
}

void TapToRecover::Update() {
    if (!m_car || !engine::Input::GetMouseButtonDown(0)) return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    engine::Vector2 pointer = engine::Input::MousePosition();
    engine::Ray ray = camera->ScreenPointToRay(engine::Vector3(pointer, 0.0f));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.Origin, ray.Direction, camera->FarClip, m_pointerMask, hit, false))
        return;
    // Other objects can share the masked layer, so the hit must belong to this very object.
    if (hit.Collider && hit.Collider->GetGameObject() == GetGameObject()) OnPointerDown();
}

void TapToRecover::OnPointerDown() {
    if (!m_car || !m_rb) return;
    if (!m_car->IsPlayer() || m_car->OnGround()) return;
    // Presses while the car still moves do nothing, so impulses do not pile up.
    if (engine::Math::Magnitude(m_rb->GetVelocity()) >= c_stillSpeed) return;
    m_rb->AddForce(engine::Math::Up * c_liftImpulse, engine::ForceMode::Impulse);
    engine::Vector3 spin(engine::Random::Range(-c_spinImpulse, c_spinImpulse),
                         engine::Random::Range(-c_spinImpulse, c_spinImpulse),
                         engine::Random::Range(-c_spinImpulse, c_spinImpulse));
    m_rb->AddTorque(spin, engine::ForceMode::Impulse);
}
