#pragma once
// Builds the six car templates ("car_rally" the default, "car_muscle", "car_pickup", "car_city",
// "car_van", "car_monster") and registers them with the world. Each has the hierarchy the game looks up:
//
//   <car id>                      Car
//     RollingSphere               Rigidbody + SphereCollider (layer "CarSphere"), scale = diameter
//     CarCollider                 Rigidbody (kinematic) + BoxCollider + TapToRecover (layer "CarCollider")
//     GroundHug
//       ModelRoot                 the car's heading
//         Model                   visual body (rolls slightly in turns)
//           Body                  MeshRenderer: slot 0 paint, slot 1 trim
//             Windows
//             Guns/GunLeft, Guns/GunRight (each with a muzzle-flash ParticleSystem)
//             ContactPoints/FrontL, FrontR, MiddleL, MiddleR, BackL, BackR
//             DamageParticles/SmokeWhite, SmokeBlack, Fire
//           Wheels/WheelFrontL, WheelFrontR, WheelBackL, WheelBackR (rear ones with a disabled collider)
//         Sensors/SensorFar/{SensorFront,SensorLeft,SensorRight}, Sensors/SensorClose/{...}
//                                 CarSensor boxes (layer "Sensor"), answered by the car sensor field
//         CarTrigger              trigger box of the body's size (layer "CarTrigger"), seen by sensors and
//         crates Trail                   TrailRenderer Sound/EngineSource, Sound/DriftSource  AudioSource
//         Sound                   CarSoundEngine (profile from content data "engine_sounds.json")
//     LookDummy
#include <string>
#include <vector>

#include "prefabs/cars/car_tuning.h"

namespace engine {
class World;
}

// The ids in catalogue order; the first is the default car.
const std::vector<std::string>& CarTemplateIds();
// Builds and registers every car template (tuning from content data "cars_tuning.json"); creates the
// physics system first so that the layer names are known.
void RegisterCarTemplates(engine::World& world);
