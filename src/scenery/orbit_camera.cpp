#include "scenery/orbit_camera.h"

#include "engine/scene/time.h"

void OrbitCamera::Start() {
    // Without a virtual camera on this object the component stays idle.
    if (GetComponent<engine::VirtualCamera>()) m_orbital.Reset(GetComponent<engine::OrbitalFollow>());
}

void OrbitCamera::Update() {
    if (engine::OrbitalFollow* orbital = m_orbital.Get())
        orbital->Heading += speed * engine::Time::DeltaTime();
}
