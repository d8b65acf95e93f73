/*
 * Keeps the layer collision masks and fills them, the layer names and gravity from a parsed JSON
 * document. LoadPhysicsSettings takes gravity, then layers, then collisions, because the pairs are
 * looked up by names that the layers section may just have added. Each section is optional, and
 * one of the wrong type changes nothing. Results go straight into the caller's objects, so entries
 * accepted before a bad one stay.
 */
#include "engine/physics/physics_layers.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace engine {
namespace {

bool ValidLayer(int layer) {
    return layer >= 0 && layer < LayerTable::c_count;
}

// Gravity beyond this (units/s², any axis) would fling every body out of the arena in one step.
constexpr float c_maxGravity = 1000.0f;

// Logs the problem and, when there is a current world, also passes it to that world's resources;
// without one the log is the only trace.
void Report(const std::string& fileName, const std::string& field, const std::string& problem) {
    const std::string message = fileName + ": field '" + field + "' " + problem;
    Log::Error("[Physics] " + message);
    if (World* world = World::Current()) world->GetResources().ReportContentError(message);
}

// One gravity component: a JSON number that is finite as a float and within ±c_maxGravity.
bool GravityComponent(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const float v = static_cast<float>(value.get<double>());
    if (!std::isfinite(v) || std::fabs(v) > c_maxGravity) return false;
    out = v;
    return true;
}

}  // namespace

bool CollisionMatrix::GetCollision(int layerA, int layerB) const {
    // The check also keeps the shift below within 0 to 31; shifting a 32-bit mask by more is
    // undefined.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (m_masks[layerA] >> layerB) & 1u;
}

void CollisionMatrix::SetCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    if (collide) {
        // Both rows change together to keep the matrix symmetric: for layers 8 and 0, bit 0 of row
        // 8 and bit 8 of row 0. With equal layers both lines touch the same bit.
        m_masks[layerA] |= 1u << layerB;
        m_masks[layerB] |= 1u << layerA;
    } else {
        m_masks[layerA] &= ~(1u << layerB);
        m_masks[layerB] &= ~(1u << layerA);
    }
}

unsigned CollisionMatrix::MaskOf(int layer) const {
    return ValidLayer(layer) ? m_masks[layer] : 0u;
}

bool LoadPhysicsSettings(const nlohmann::json& document, const std::string& fileName, LayerTable& layers,
                         CollisionMatrix& matrix, PhysicsSettings& settings) {
    if (!document.is_object()) {
        Log::Error("[Physics] " + fileName + ": expected an object at the top level");
        return false;
    }
    if (auto it = document.find("gravity"); it != document.end()) {
        const nlohmann::json& g = *it;
        // Filled aside first, so that [0, -9.81, "x"] leaves settings.Gravity untouched although
        // two components were already read.
        Vector3 gravity(0.0f);
        if (g.is_array() && g.size() == 3 && GravityComponent(g[0], gravity.x) &&
            GravityComponent(g[1], gravity.y) && GravityComponent(g[2], gravity.z))
            settings.Gravity = gravity;
        else
            Report(fileName, "gravity", "must be an array of three numbers from -1000 to 1000");
    }
    if (auto it = document.find("layers"); it != document.end()) {
        if (!it->is_object()) {
            Report(fileName, "layers", "must be an object of layer name to index");
        } else {
            // A default nlohmann object iterates in key order, not file order: if "Wall" and
            // "Ground" both claim a free index 8, "Ground" takes it and "Wall" is reported.
            for (const auto& [name, index] : it->items()) {
                const std::string field = "layers." + name;
                // Range-checked as 64 bits: 4294967304 must not wrap to layer 8.
                if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
                    index.get<int64_t>() >= LayerTable::c_count) {
                    Report(fileName, field, "must be an integer layer index from 0 to 31");
                    continue;
                }
                const int layer = index.get<int>();
                const std::string& current = layers.LayerToName(layer);
                // Repeating a name at its own index passes, so loading the same document twice
                // reports no conflict here.
                if (!current.empty() && current != name) {
                    Report(fileName, field,
                           "uses index " + std::to_string(layer) + ", already named '" + current + "'");
                    continue;
                }
                // The reverse check: a name already held by another index is refused, which keeps
                // lookups by name unambiguous.
                if (int existing = layers.NameToLayer(name); existing >= 0 && existing != layer) {
                    Report(fileName, field,
                           "names a layer that already has index " + std::to_string(existing));
                    continue;
                }
                layers.SetName(layer, name);
            }
        }
    }
    if (auto it = document.find("collisions"); it != document.end()) {
        if (!it->is_object()) {
            Report(fileName, "collisions", "must be an object of layer name to a list of layer names");
        } else {
            // Cleared only once the section is known to be an object. An empty object thus leaves
            // no layer colliding with any other, or with itself.
            matrix.Clear();
            for (const auto& [name, others] : it->items()) {
                const std::string field = "collisions." + name;
                const int layer = layers.NameToLayer(name);
                if (layer < 0) {
                    Report(fileName, field, "names an unknown layer");
                    continue;
                }
                if (!others.is_array()) {
                    Report(fileName, field, "must be a list of layer names");
                    continue;
                }
                for (size_t i = 0; i < others.size(); ++i) {
                    const std::string entry = field + "[" + std::to_string(i) + "]";
                    if (!others[i].is_string()) {
                        Report(fileName, entry, "must be a layer name");
                        continue;
                    }
                    const int other = layers.NameToLayer(others[i].get<std::string>());
                    if (other < 0) {
                        Report(fileName, entry,
                               "names an unknown layer '" + others[i].get<std::string>() + "'");
                        continue;
                    }
                    // Sets both directions, so a pair listed from both sides is merely set twice.
                    matrix.SetCollision(layer, other, true);
                }
            }
        }
    }
    // Reported entries do not make the load fail, so the result alone does not tell a caller that
    // some were skipped.
    return true;
}

}  // namespace engine
