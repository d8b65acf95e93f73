#pragma once
// Optional on a virtual camera's object: keeps the camera where it can see its subject. Each frame the
// damped pose of the camera is checked against colliders in ObstacleMask: when something stands between
// the camera and the subject (or the camera sits inside something), the boom swings up over it in steps
// and, failing that, is pulled in toward the subject in front of the first obstacle. The camera never goes
// below MinimumHeight, and once the subject has dropped below FallHeight (off a cliff) the camera stops
// following it and holds where it was, still aiming at it.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class Transform;

class CameraDeoccluder : public ComponentOf<CameraDeoccluder> {
public:
    unsigned ObstacleMask = 0;     // layers that hide the subject (scenery, walls, terrain)
    float CameraRadius = 0.5f;     // clearance kept around the camera, units
    float MinimumHeight = 1.0f;    // world height the camera never goes under
    float FallHeight = -1e30f;     // subject below this world height: hold position
    float SubjectHeight = 0.8f;    // top of what must be seen, above the subject's origin, units
    float SubjectBase = 0.4f;      // bottom of what must be seen (a car's wheels), units
    float MaxPitchUp = 70.0f;      // degrees the boom may swing up over an obstacle
    float PitchStep = 7.5f;        // degrees per tried position
    float MinimumDistance = 3.0f;  // closest the camera is pulled in toward the subject, units

    // The object the camera must keep in view; empty means the virtual camera's look-at target.
    void SetSubject(Transform* subject);
    Transform* GetSubject() const;

    // The position to use this frame: `wanted` is the damped pose, `previous` last frame's (held after a
    // fall). `lookAt` is the subject when none was set.
    Vector3 Resolve(const Vector3& wanted, const Vector3& previous, bool hasPrevious, Transform* lookAt);
    // True when the camera held its position this frame because the subject fell.
    bool Holding() const { return m_holding; }
    // True when the last Resolve had to move the camera away from the wanted position.
    bool Adjusted() const { return m_adjusted; }

private:
    // Nothing in the way from the camera to the subject's top and bottom points.
    bool Clear(const Vector3& camera, const Vector3& subjectOrigin) const;
    bool RayClear(const Vector3& from, const Vector3& to) const;
    Ref<GameObject> m_subject;
    bool m_holding = false;
    bool m_adjusted = false;
};

}  // namespace engine
