#include "vehicles/player_marker.h"

#include <cmath>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/car.h"

namespace Math = engine::Math;
using engine::Color;
using engine::Vector3;

namespace {

// Arrow pointing down, tip at the local origin: a six-sided cone head under a shaft, yellow and white
// parted by a dark band (readable on light sand and on black rock alike), unlit so that it reads the
// same in sun and shade.
std::shared_ptr<engine::Mesh> BuildArrow() {
    const Color yellow(1.0f, 0.83f, 0.0f), ink(0.07f, 0.06f, 0.14f), white(1.0f, 1.0f, 1.0f);
    engine::MeshBuilder b("PlayerMarkerArrow");
    b.SetTransform(Vector3(0.0f, 1.4f, 0.0f), Math::Euler(180.0f, 0.0f, 0.0f));
    b.SetColor(yellow);
    b.Cone(Vector3(0.0f), 1.0f, 1.4f, 6);
    b.ResetTransform();
    b.SetColor(ink);
    b.Cylinder(Vector3(0.0f, 1.5f, 0.0f), 0.5f, 0.2f, 6);
    b.SetColor(white);
    b.Cylinder(Vector3(0.0f, 2.1f, 0.0f), 0.45f, 1.0f, 6);
    b.SetColor(ink);
    b.Cylinder(Vector3(0.0f, 2.65f, 0.0f), 0.5f, 0.1f, 6);
    return b.Build();
}

std::shared_ptr<engine::Material> ArrowMaterial() {
    auto material = engine::Material::Create("PlayerMarker", engine::MaterialKind::Unlit);
    material->Fogged = false;
    return material;
}

}  // namespace

PlayerMarker* PlayerMarker::AttachTo(Car& car) {
    if (engine::Transform* existing = car.GetTransform()->Find(c_objectName))
        return existing->GetGameObject()->GetComponent<PlayerMarker>();
    engine::GameObject* go = car.GetGameObject()->AddChild(c_objectName);
    return go->AddComponent<PlayerMarker>();
}

void PlayerMarker::Awake() {
    m_car.Reset(GetComponentInParent<Car>());
    engine::GameObject* self = GetGameObject();
    engine::Transform* found = GetTransform()->Find("Arrow");
    m_arrow = found ? found->GetGameObject() : self->AddChild("Arrow");
    if (!m_arrow->GetComponent<engine::MeshRenderer>()) {
        m_arrow->AddComponent<engine::MeshFilter>()->SetSharedMesh(BuildArrow());
        auto* renderer = m_arrow->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(ArrowMaterial());
        renderer->CastShadows = false;
        renderer->ReceiveShadows = false;
    }
}

Vector3 PlayerMarker::TipPosition() const {
    return m_arrow ? m_arrow->GetTransform()->GetPosition() : GetTransform()->GetPosition();
}

void PlayerMarker::LateUpdate() {
    Car* car = m_car.Get();
    const bool show = car && car->Alive();
    if (m_arrow && m_arrow->ActiveSelf() != show) m_arrow->SetActive(show);
    if (!show) return;
    m_phase += engine::Time::DeltaTime();
    // A size-up grows the car's model, not its root: the arrow rises with the model.
    engine::Transform* model = car->GetCarModel();
    const float scale = model ? model->GetLossyScale().y : 1.0f;
    const float bob = BobAmplitude * std::sin(m_phase * BobFrequency * 2.0f * Math::Pi);
    engine::Transform* arrow = m_arrow->GetTransform();
    arrow->SetPositionAndRotation(car->GetPosition() + Vector3(0.0f, (Height + bob) * scale, 0.0f),
                                  Math::AngleAxis(m_phase * TurnSpeed, Math::Up));
}
