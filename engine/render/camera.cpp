/*
 * Turns a transform and lens settings into left-handed view and projection matrices, and converts
 * points between world, viewport and screen space with them. Screen size comes from the
 * application state of the camera's world, so results follow window resizes. Enabling registers
 * the camera with the render system, where Main looks it up.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    RenderSystem* rs = world->FindSystem<RenderSystem>();
    return rs ? rs->MainCamera() : nullptr;
}

// A camera without a world falls back to the current one, then to 1 x 1, so Aspect never divides
// by zero.
Vector2 Camera::ScreenSize() const {
    const World* world = GetWorld() ? GetWorld() : World::Current();
    if (!world) return {1.0f, 1.0f};
    const ApplicationState& app = const_cast<World*>(world)->GetApplication();
    return {static_cast<float>(std::max(1, app.ScreenWidth)),
            static_cast<float>(std::max(1, app.ScreenHeight))};
}

float Camera::Aspect() const {
    const Vector2 s = ScreenSize();
    return s.x / s.y;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    const Vector3 eye = t->GetPosition();
    return glm::lookAtLH(eye, eye + t->Forward(), t->Up());
}

Matrix4 Camera::ProjectionMatrix() const {
    return ProjectionMatrix(Aspect());
}
Matrix4 Camera::ProjectionMatrix(float aspect) const {
    // Clamping keeps the matrix finite for odd settings: a NearClip of 0 becomes 0.0001, and a
    // FarClip not beyond it is pushed 0.001 past it.
    const float fov = Math::Clamp(FieldOfView, 1.0f, 179.0f) * Math::Deg2Rad;
    const float nearClip = std::max(NearClip, 1e-4f);
    const float farClip = std::max(FarClip, nearClip + 1e-3f);
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(world, 1.0f);
    const float depth = glm::dot(world - GetTransform()->GetPosition(), GetTransform()->Forward());
    // A point in the camera's own plane has no projection; it is reported at the centre.
    if (std::abs(clip.w) < 1e-8f) return {0.5f, 0.5f, depth};
    // Behind the camera the division by a negative w mirrors the point, as is usual for projections.
    const Vector3 ndc = Vector3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Vector2 s = ScreenSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector2 s = ScreenSize();
    const Vector2 ndc(screen.x / s.x * 2.0f - 1.0f, screen.y / s.y * 2.0f - 1.0f);
    const Matrix4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // The projection maps depth to -1..1, so these are the pixel's points on the near and far
    // planes.
    Vector4 nearPoint = inv * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farPoint = inv * Vector4(ndc, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.Origin = Vector3(nearPoint);
    ray.Direction = Math::Normalized(Vector3(farPoint) - Vector3(nearPoint));
    return ray;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Ray ray = ScreenPointToRay(screen);
    const Vector3 eye = GetTransform()->GetPosition();
    const float along = glm::dot(ray.Direction, GetTransform()->Forward());
    if (along <= 1e-6f) return eye;
    // screen.z is depth along the forward axis, not distance along the ray: depth 10 with a cosine
    // of 0.5 means 20 units.
    return eye + ray.Direction * (screen.z / along);
}

void Camera::OnEnable() {
    if (m_registered.Value || !GetWorld()) return;
    GetWorld()->GetSystem<RenderSystem>().Add(this);
    m_registered.Value = true;
}
void Camera::OnDisable() {
    // The flag makes repeated calls harmless, so OnDestroy can follow an earlier disable.
    if (!m_registered.Value) return;
    if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this);
    m_registered.Value = false;
}
void Camera::OnDestroy() {
    OnDisable();
}

}  // namespace engine
