#pragma once
// Turns the object's mesh inside out once at start (normals negated, every triangle's winding
// reversed), so that a closed mesh such as a sky dome is seen from within. Works on the object's own
// copy of the mesh; the template's shared mesh is left as it is.
#include "engine/scene/component.h"

class ReverseNormals : public engine::ComponentOf<ReverseNormals> {
public:
    void Start() override;
};
