/*
 * Filters the box body's physics contacts and passes the relevant ones to Car::ApplyCollision. The
 * enter and stay callbacks meet in Handle, which picks one contact point; ResolveCollision then
 * computes the direction and depth of the overlap itself. Car contacts go on at every step with
 * their depth, while held wall contacts are thinned out by m_wallSkip.
 */
#include "vehicles/car_collider.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "vehicles/car.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace {
// A separation whose horizontal part is this short or shorter is a landing on top: ignored.
constexpr float c_minHorizontalSeparation = 0.1f;
// Penetration handed on for a wall: tiny, so that it pushes nothing and counts as a light contact.
constexpr float c_wallDistance = 1e-7f;
}  // namespace

void CarCollider::Start() {
    Link();
}

// Runs from Start or from the first contact, whichever comes first, so a contact before Start
// still finds its car.
void CarCollider::Link() {
    m_linked = true;
    m_car = GetComponentInParent<Car>();
    m_collider = GetComponent<engine::BoxCollider>();
    m_carLayer = engine::LayerMask::NameToLayer("CarCollider");
    m_wallLayer = engine::LayerMask::NameToLayer("Wall");
}

void CarCollider::OnCollisionEnter(const engine::Collision& collision) {
    // One counter serves all walls, so any new contact, even with a car, restarts the wait.
    m_wallSkip = 0;
    Handle(collision, false);
}

void CarCollider::OnCollisionStay(const engine::Collision& collision) {
    Handle(collision, true);
}

void CarCollider::Handle(const engine::Collision& collision, bool stay) {
    if (!m_linked) Link();
    if (collision.Contacts.empty()) return;
    // Copied out: the dispatch reuses the collision's buffers for the next callback.
    const engine::ContactPoint first = collision.Contacts.front();
    ResolveCollision(first.Point, first.OtherCollider ? first.OtherCollider : collision.Collider, stay);
}

void CarCollider::ResolveCollision(const Vector3& position, engine::Collider* other, bool stay) {
    if (!m_car || !m_collider || !other || !other->IsAlive()) return;
    engine::GameObject* otherObject = other->GetGameObject();
    if (!otherObject || !otherObject->IsAlive()) return;
    const int layer = otherObject->GetLayer();
    const bool isCar = layer == m_carLayer;
    if (!isCar && layer != m_wallLayer) return;

    const engine::Transform* self = GetTransform();
    const engine::Transform* otherTransform = otherObject->GetTransform();
    Vector3 direction{0.0f};
    float depth = 0.0f;
    if (!engine::Physics::ComputePenetration(*m_collider, self->GetPosition(), self->GetRotation(), *other,
                                             otherTransform->GetPosition(), otherTransform->GetRotation(),
                                             direction, depth))
        return;
    direction.y = 0.0f;
    // Tested before normalizing: (0.05, 0.99, 0) flattens to length 0.05 and is dropped, while
    // (0.6, 0.8, 0) becomes (1, 0, 0) with the depth unchanged.
    if (Math::Magnitude(direction) <= c_minHorizontalSeparation) return;
    direction = Math::Normalized(direction);

    if (isCar) {
        Car* attacker = otherObject->GetComponentInParent<Car>();
        m_car->ApplyCollision(position, direction, depth, !stay, attacker, false);
        return;
    }
    // Five held steps read 0 to 4 and return; the sixth reads 5 and goes through.
    if (stay && m_wallSkip++ < c_wallSkipSteps) return;
    // The zero direction cancels the push; passing true even for a held wall lets ApplyCollision
    // get as far as its sparks and haptics.
    m_car->ApplyCollision(position, Math::Zero3, c_wallDistance, true, nullptr, false);
    m_wallSkip = 0;
}
