#pragma once
// Marker component placed on particle-effect objects in scene data; it has no behaviour of its own.
#include "engine/scene/component.h"

class PEDestoryTimed : public engine::ComponentOf<PEDestoryTimed> {
public:
    void Start() override {}
    void Update() override {}
};
