#include "engine/cameras/camera_deoccluder.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_queries.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

void CameraDeoccluder::SetSubject(Transform* subject) {
    m_subject.Reset(subject ? subject->GetGameObject() : nullptr);
}

Transform* CameraDeoccluder::GetSubject() const {
    return m_subject ? m_subject->GetTransform() : nullptr;
}

bool CameraDeoccluder::RayClear(const Vector3& from, const Vector3& to) const {
    const Vector3 toCamera = to - from;
    const float distance = Math::Magnitude(toCamera);
    if (distance < 1e-4f) return true;
    // Cast from the subject out: a ray started inside a shape does not report it, and the subject stands
    // in open air while the camera may not.
    RaycastHit hit;
    return !Physics::Raycast(from, toCamera / distance, distance, ObstacleMask, hit, false);
}

bool CameraDeoccluder::Clear(const Vector3& camera, const Vector3& subjectOrigin) const {
    // The camera itself inside a tree or a roof shows nothing but that colour.
    if (!Physics::OverlapSphere(camera, CameraRadius, ObstacleMask).empty()) return false;
    // Both the top and the wheels: a car seen only above a wall's edge is half lost.
    return RayClear(subjectOrigin + Vector3(0.0f, SubjectHeight, 0.0f), camera) &&
           RayClear(subjectOrigin + Vector3(0.0f, SubjectBase, 0.0f), camera);
}

Vector3 CameraDeoccluder::Resolve(const Vector3& wanted, const Vector3& previous, bool hasPrevious,
                                  Transform* lookAt) {
    m_holding = false;
    m_adjusted = false;
    Transform* subjectTransform = GetSubject() ? GetSubject() : lookAt;
    Vector3 position = wanted;
    position.y = std::max(position.y, MinimumHeight);
    if (!subjectTransform) {
        m_adjusted = position.y != wanted.y;
        return position;
    }
    const Vector3 origin = subjectTransform->GetPosition();
    if (origin.y < FallHeight && hasPrevious) {
        // Following a car into the void shows only the colour of the void; watch it go from the edge.
        m_holding = true;
        return previous;
    }
    const Vector3 subject = origin + Vector3(0.0f, SubjectHeight, 0.0f);
    if (ObstacleMask == 0 || Clear(position, origin)) {
        m_adjusted = position.y != wanted.y;
        return position;
    }
    m_adjusted = true;

    // Swing the boom up about the subject, keeping its length and heading.
    const Vector3 boom = position - subject;
    const float length = Math::Magnitude(boom);
    Vector3 flat(boom.x, 0.0f, boom.z);
    const float flatLength = Math::Magnitude(flat);
    if (flatLength > 1e-4f && length > 1e-4f) {
        flat = flat / flatLength;
        const float elevation = std::atan2(boom.y, flatLength) * Math::Rad2Deg;
        for (float pitch = PitchStep; pitch <= MaxPitchUp + 1e-3f; pitch += PitchStep) {
            const float e = std::min(elevation + pitch, 85.0f) * Math::Deg2Rad;
            Vector3 candidate = subject + flat * (std::cos(e) * length) + Math::Up * (std::sin(e) * length);
            candidate.y = std::max(candidate.y, MinimumHeight);
            if (Clear(candidate, origin)) return candidate;
            if (elevation + pitch >= 85.0f) break;
        }
    }

    // Nothing clear above: come in along the boom to just in front of the first obstacle.
    if (length < 1e-4f) return position;
    const Vector3 direction = boom / length;
    RaycastHit hit;
    float distance = length;
    if (Physics::Raycast(subject, direction, length, ObstacleMask, hit, false))
        distance = std::max(MinimumDistance, hit.Distance - CameraRadius);
    Vector3 pulled = subject + direction * distance;
    pulled.y = std::max(pulled.y, MinimumHeight);
    return pulled;
}

}  // namespace engine
