#pragma once
// Which layers collide with which: a symmetric 32x32 matrix kept as one mask per layer. A fresh matrix
// lets every layer collide with every other. Loaded from content data ("physics.json"):
//   { "gravity": [0, -9.81, 0],
//     "layers": { "Ground": 8, ... },              named layers and their indices (8..31)
//     "collisions": { "Ground": ["Default", ...] } }  each listed pair collides (either side may list it)
// When "collisions" is present only the listed pairs collide. Bad entries are reported with the file
// and field and skipped; the rest of the file still applies.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/scene/layers.h"

namespace engine {

class CollisionMatrix {
public:
    CollisionMatrix() { m_masks.fill(0xFFFFFFFFu); }

    bool GetCollision(int layerA, int layerB) const;
    void SetCollision(int layerA, int layerB, bool collide);
    // Bit set of the layers that `layer` collides with.
    unsigned MaskOf(int layer) const;
    void Clear() { m_masks.fill(0u); }
    void EnableAll() { m_masks.fill(0xFFFFFFFFu); }

private:
    std::array<unsigned, LayerTable::c_count> m_masks;
};

struct PhysicsSettings {
    std::optional<Vector3> Gravity;
};

// Reads the layer names into `layers` and the pairs into `matrix`. Returns false (after logging) when
// the document is not an object; entries that fail validation are logged and skipped.
bool LoadPhysicsSettings(const nlohmann::json& document, const std::string& fileName, LayerTable& layers,
                         CollisionMatrix& matrix, PhysicsSettings& settings);

}  // namespace engine
