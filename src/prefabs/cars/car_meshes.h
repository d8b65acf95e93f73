#pragma once
// Low-poly meshes of the six cars, built in the car's frame: x right, y up, z forward, the ground at
// y = 0 below the middle of the car.
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "prefabs/cars/car_tuning.h"

struct CarMeshes {
    // Sub-mesh 0: paint (the slot that takes the car colour); sub-mesh 1: trim (bumpers, lights, wings).
    std::shared_ptr<engine::Mesh> Body;
    std::shared_ptr<engine::Mesh> Windows;
    // One wheel around its own centre: sub-mesh 0 tyre, sub-mesh 1 hub.
    std::shared_ptr<engine::Mesh> Wheel;
    // Wheel centres (car frame) and the height of the engine (where the smoke comes out).
    engine::Vector3 WheelFrontL, WheelFrontR, WheelBackL, WheelBackR;
    engine::Vector3 EnginePoint;
    float BodyTop = 1.0f;  // height of the roof
};

CarMeshes BuildCarMeshes(const CarTuning& tuning);

// Materials shared by every car (the paint is white: each car colours it through a renderer override).
struct CarMaterials {
    std::shared_ptr<engine::Material> Paint, Trim, Glass, Tyre, Hub, Trail, Flash;
};
const CarMaterials& GetCarMaterials();
