/*
 * Accumulates a heading from frame time and writes it as the object's whole rotation.
 */
#include "scenery/skybox.h"

#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void Skybox::Start() {
    m_rotation.y = m_startRotation;
}

void Skybox::Update() {
    m_rotation.y += m_turnSpeeed * engine::Time::DeltaTime();
    GetTransform()->SetRotation(engine::Math::Euler(m_rotation));
}
