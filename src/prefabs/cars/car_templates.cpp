#include "prefabs/cars/car_templates.h"

#include "engine/storage/resources.h"
#include "pilots/car_sensor.h"
#include "prefabs/particles/particle_templates.h"

#include <memory>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/strip_renderers.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "fx/sound_manager.h"
#include "pilots/tap_to_recover.h"
#include "prefabs/cars/car_meshes.h"
#include "vehicles/car.h"
#include "vehicles/car_sound_engine.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
namespace Math = engine::Math;

namespace {
// The visual body node ("Model") is yawed a quarter turn so that the roll it gets in turns (about its
// own X axis) is a lean about the car's length, outward of the turn. Its child "Body" turns back, so
// the meshes and every node below "Body" are authored in the car's frame.
const Quaternion c_modelInCar = Math::Euler(0.0f, -90.0f, 0.0f);
// The wheels holder points its Z axis up, so that steering the front wheels about their local Z turns
// them about the car's up axis.
const Quaternion c_wheelsInCar = Math::FromToRotation(Math::Forward, Math::Up);
// Gap between the ground and the bottom of the box body while the sphere carries the car.
constexpr float c_boxClearance = 0.12f;

int Layer(const char* name) {
    int layer = engine::LayerMask::NameToLayer(name);
    if (layer < 0) {
        engine::Log::Error(std::string("[CarTemplates] Unknown physics layer ") + name +
                           " (content data physics.json); using Default");
        return 0;
    }
    return layer;
}

// Places `node` (whose parent's frame is `parentInCar` relative to the car) at a pose given in the
// car's frame.
void PlaceInCar(GameObject* node, const Quaternion& parentInCar, const Vector3& carPosition,
                const Quaternion& carRotation = Math::Identity) {
    Quaternion toParent = Math::Inverse(parentInCar);
    node->GetTransform()->SetLocalPosition(toParent * carPosition);
    node->GetTransform()->SetLocalRotation(toParent * carRotation);
}

void AddMesh(GameObject* node, std::shared_ptr<engine::Mesh> mesh,
             std::vector<std::shared_ptr<engine::Material>> materials) {
    node->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    node->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(std::move(materials));
}

void AddSensor(GameObject* parent, const char* name, const Vector3& center, const Vector3& size, int layer) {
    GameObject* sensor = parent->AddChild(name);
    sensor->SetLayer(layer);
    sensor->GetTransform()->SetLocalPosition(center);
    sensor->AddComponent<CarSensor>()->SetBox(Vector3(0.0f), size);
}

std::unique_ptr<GameObject> BuildCar(const CarTuning& t, const CarEngineSoundProfiles& sounds) {
    const CarMaterials& mat = GetCarMaterials();
    CarMeshes meshes = BuildCarMeshes(t);
    const Vector3 size = t.BodySize;
    const int carLayer = Layer("CarCollider");

    auto root = std::make_unique<GameObject>(t.Id);

    // Rolling sphere: the collider's radius is 0.5, the node's scale gives the diameter.
    GameObject* sphere = root->AddChild("RollingSphere");
    sphere->SetLayer(Layer("CarSphere"));
    sphere->GetTransform()->SetLocalPosition(Vector3(0.0f, t.SphereDiameter * 0.5f, 0.0f));
    sphere->GetTransform()->SetLocalScale(Vector3(t.SphereDiameter));
    auto* sphereCollider = sphere->AddComponent<engine::SphereCollider>();
    sphereCollider->SetRadius(0.5f);
    sphereCollider->SetFriction(t.SphereFriction);
    sphereCollider->SetBounciness(0.0f);
    auto* sphereBody = sphere->AddComponent<engine::Rigidbody>();
    sphereBody->SetMass(t.SphereMass);
    sphereBody->SetDrag(t.SphereDrag);
    sphereBody->SetAngularDrag(t.SphereAngularDrag);
    sphereBody->SetMaxAngularVelocity(t.MaxAngularVelocity);
    sphereBody->SetIsKinematic(true);

    // Box body: its node sits on the ground under the car and the box rises from a small clearance above
    // it, so that while the sphere drives, the (kinematic) box does not rest on the floor and costs no
    // floor contacts every step.
    GameObject* box = root->AddChild("CarCollider");
    box->SetLayer(carLayer);
    auto* boxCollider = box->AddComponent<engine::BoxCollider>();
    boxCollider->SetSize(size);
    boxCollider->SetCenter(Vector3(0.0f, c_boxClearance + size.y * 0.5f, 0.0f));
    boxCollider->SetFriction(t.BoxFriction);
    boxCollider->SetBounciness(t.BoxBounciness);
    auto* boxBody = box->AddComponent<engine::Rigidbody>();
    boxBody->SetMass(t.BoxMass);
    boxBody->SetDrag(0.05f);
    boxBody->SetAngularDrag(0.5f);
    boxBody->SetMaxAngularVelocity(20.0f);
    boxBody->SetIsKinematic(true);
    box->AddComponent<TapToRecover>();

    GameObject* groundHug = root->AddChild("GroundHug");
    GameObject* modelRoot = groundHug->AddChild("ModelRoot");

    GameObject* model = modelRoot->AddChild("Model");
    PlaceInCar(model, Math::Identity, Math::Zero3, c_modelInCar);

    GameObject* body = model->AddChild("Body");
    PlaceInCar(body, c_modelInCar, Math::Zero3);
    AddMesh(body, meshes.Body, {mat.Paint, mat.Trim});
    GameObject* windows = body->AddChild("Windows");
    AddMesh(windows, meshes.Windows, {mat.Glass});

    // Gun mounts on the front corners of the roof line, facing forward.
    GameObject* guns = body->AddChild("Guns");
    const float gunY = meshes.BodyTop * 0.8f;
    for (auto [name, side] : {std::pair{"GunLeft", -1.0f}, std::pair{"GunRight", 1.0f}}) {
        GameObject* gun = guns->AddChild(name);
        gun->GetTransform()->SetLocalPosition(Vector3(side * size.x * 0.35f, gunY, size.z * 0.45f));
        GameObject* flash = gun->AddChild("MuzzleFlash");
        auto* ps = flash->AddComponent<engine::ParticleSystem>();
        ps->PlayOnAwake = false;
        ps->Looping = false;
        ps->Duration = 0.1f;
        ps->RateOverTime = 0.0f;
        ps->Bursts = {engine::Burst{0.0f, 6, 1, 0.01f}};
        ps->StartLifetime = engine::MinMax(0.05f, 0.1f);
        ps->StartSpeed = engine::MinMax(2.0f, 4.0f);
        ps->StartSize = engine::MinMax(0.3f, 0.5f);
        ps->SetStartColor(engine::Color(1.0f, 0.85f, 0.4f));
        ps->ShapeAngle = 10.0f;
        ps->ShapeRadius = 0.05f;
        ps->RenderMaterial = mat.Flash;
    }

    // Damage zones around the body, at mid height.
    GameObject* contacts = body->AddChild("ContactPoints");
    const float zoneY = meshes.BodyTop * 0.45f, zoneX = size.x * 0.5f, zoneZ = size.z * 0.38f;
    const std::pair<const char*, Vector3> zones[] = {
        {"FrontL", Vector3(-zoneX, zoneY, zoneZ)}, {"FrontR", Vector3(zoneX, zoneY, zoneZ)},
        {"MiddleL", Vector3(-zoneX, zoneY, 0.0f)}, {"MiddleR", Vector3(zoneX, zoneY, 0.0f)},
        {"BackL", Vector3(-zoneX, zoneY, -zoneZ)}, {"BackR", Vector3(zoneX, zoneY, -zoneZ)},
    };
    for (const auto& [name, position] : zones)
        contacts->AddChild(name)->GetTransform()->SetLocalPosition(position);

    GameObject* damageFx = body->AddChild("DamageParticles");
    damageFx->GetTransform()->SetLocalPosition(meshes.EnginePoint);
    AddDamageParticleSystems(*damageFx);

    // Wheels: front ones steer, rear ones carry a collider that stays off while they are attached.
    GameObject* wheels = model->AddChild("Wheels");
    PlaceInCar(wheels, c_modelInCar, Math::Zero3, c_wheelsInCar);
    const std::pair<const char*, Vector3> wheelNodes[] = {
        {"WheelFrontL", meshes.WheelFrontL},
        {"WheelFrontR", meshes.WheelFrontR},
        {"WheelBackL", meshes.WheelBackL},
        {"WheelBackR", meshes.WheelBackR},
    };
    for (const auto& [name, position] : wheelNodes) {
        GameObject* wheel = wheels->AddChild(name);
        PlaceInCar(wheel, c_wheelsInCar, position, c_wheelsInCar);
        GameObject* tyre = wheel->AddChild("Tyre");
        PlaceInCar(tyre, c_wheelsInCar, Math::Zero3);
        AddMesh(tyre, meshes.Wheel, {mat.Tyre, mat.Hub});
        if (std::string_view(name).starts_with("WheelBack")) {
            auto* collider = wheel->AddComponent<engine::SphereCollider>();
            collider->SetRadius(t.WheelRadius);
            collider->SetEnabled(false);
            wheel->SetLayer(Layer("Props"));
        }
    }

    // Computer pilot's sensors, in the car's frame: far ones look ahead, close ones around the nose.
    GameObject* sensors = modelRoot->AddChild("Sensors");
    const int triggerLayer = Layer("Sensor");
    // The boxes are not physics objects: the car sensor field tests them against the cars' trigger boxes
    // once per step. They float 0.2 above the ground and reach 1.8 up.
    sensors->SetLayer(triggerLayer);
    const float sy = 1.0f, sh = 1.6f, halfL = size.z * 0.5f, halfW = size.x * 0.5f;
    GameObject* far = sensors->AddChild("SensorFar");
    AddSensor(far, "SensorFront", Vector3(0.0f, sy, halfL + 6.0f), Vector3(size.x, sh, 10.0f), triggerLayer);
    AddSensor(far, "SensorLeft", Vector3(-halfW - 2.5f, sy, halfL + 4.0f), Vector3(3.0f, sh, 8.0f),
              triggerLayer);
    AddSensor(far, "SensorRight", Vector3(halfW + 2.5f, sy, halfL + 4.0f), Vector3(3.0f, sh, 8.0f),
              triggerLayer);
    GameObject* close = sensors->AddChild("SensorClose");
    // The close sensors keep a gap of 0.3 from the body, so that they never overlap the car's own trigger.
    AddSensor(close, "SensorFront", Vector3(0.0f, sy, halfL + 1.55f), Vector3(size.x, sh, 2.5f),
              triggerLayer);
    AddSensor(close, "SensorLeft", Vector3(-halfW - 1.3f, sy, halfL * 0.5f), Vector3(2.0f, sh, halfL + 1.0f),
              triggerLayer);
    AddSensor(close, "SensorRight", Vector3(halfW + 1.3f, sy, halfL * 0.5f), Vector3(2.0f, sh, halfL + 1.0f),
              triggerLayer);

    // The volume by which sensors and crates notice this car.
    GameObject* carTrigger = modelRoot->AddChild("CarTrigger");
    carTrigger->SetLayer(Layer("CarTrigger"));
    auto* triggerBox = carTrigger->AddComponent<engine::BoxCollider>();
    triggerBox->SetSize(size);
    triggerBox->SetCenter(Vector3(0.0f, c_boxClearance + size.y * 0.5f, 0.0f));
    triggerBox->SetIsTrigger(true);

    GameObject* trail = modelRoot->AddChild("Trail");
    trail->GetTransform()->SetLocalPosition(Vector3(0.0f, meshes.BodyTop * 0.5f, -halfL));
    auto* trailRenderer = trail->AddComponent<engine::TrailRenderer>();
    trailRenderer->Time = 0.35f;
    trailRenderer->StartWidth = size.x * 0.8f;
    trailRenderer->EndWidth = 0.0f;
    trailRenderer->StartColor = engine::Color(1.0f, 1.0f, 1.0f, 0.5f);
    trailRenderer->EndColor = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    trailRenderer->RenderMaterial = mat.Trail;

    GameObject* sound = modelRoot->AddChild("Sound");
    sound->GetTransform()->SetLocalPosition(meshes.EnginePoint);
    for (const char* name : {"EngineSource", "DriftSource"}) {
        auto* source = sound->AddChild(name)->AddComponent<engine::AudioSource>();
        source->SetLoop(true);
        source->SetPlayOnAwake(false);
        source->SetSpatial(true);
        source->SetMinDistance(5.0f);
        source->SetMaxDistance(80.0f);
    }
    sound->AddComponent<CarSoundEngine>()->m_soundProfile = sounds.ForCar(t.Id);

    root->AddChild("LookDummy")->GetTransform()->SetLocalPosition(Vector3(0.0f, meshes.BodyTop * 0.5f, 0.0f));

    auto* car = root->AddComponent<Car>();
    car->m_matIndex = 0;
    car->InitStats(t.MaxVelocity, t.Acceleration, t.Steering, 1.0f);
    car->SetColor(engine::Color(t.DefaultColor.x, t.DefaultColor.y, t.DefaultColor.z));
    return root;
}
}  // namespace

const std::vector<std::string>& CarTemplateIds() {
    static const std::vector<std::string> ids = {"car_rally", "car_muscle", "car_pickup",
                                                 "car_city",  "car_van",    "car_monster"};
    return ids;
}

void RegisterCarTemplates(engine::World& world) {
    engine::World* previous = engine::World::Current();
    world.MakeCurrent();
    world.GetSystem<engine::PhysicsSystem>();
    CarTuningTable tuning = LoadCarTuning();
    const CarEngineSoundProfiles sounds =
        CarEngineSoundProfiles::Load(world.GetResources(), Vosk::Sound::SharedSoundBank(world));
    for (const std::string& id : CarTemplateIds()) {
        const CarTuning* t = tuning.Find(id);
        if (!t) continue;
        world.RegisterTemplate(id, BuildCar(*t, sounds));
    }
    if (previous && previous != &world) previous->MakeCurrent();
}
