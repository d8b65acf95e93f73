#pragma once
// Per-world store of the meshes cars dent. Every car of a match owns a copy of its authored body
// meshes to deform; cars are built anew every round, so the copies (and the per-vertex dent state that
// goes with them) are handed back here when a car goes and handed out again to the next car of the
// same model: after the first round of a model no dent costs an allocation.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/scene/world_system.h"

// What one car keeps for one dented mesh.
struct DentBuffers {
    std::shared_ptr<engine::Mesh> Mesh;  // the drawn copy
    // What each zone's hits pushed each vertex, in the car body's frame: zone after zone, one entry per
    // vertex (kept apart so that a repair of one zone gives back exactly that zone's dents).
    std::vector<engine::Vector3> Offsets;
    std::vector<engine::Vector3> Totals;  // per vertex: the sum of the zones' offsets
    std::vector<engine::Vector3> Rest;    // per vertex: the authored position in the body's frame
};

class DentMeshPool : public engine::WorldSystem {
public:
    explicit DentMeshPool(engine::World& world) : WorldSystem(world) {}

    // Buffers for a copy of `authored` dented by `zones` zones, its lists equal to the authored ones
    // and no dent in them (Rest holds the authored positions: the caller puts them in the body frame).
    DentBuffers Take(const std::shared_ptr<engine::Mesh>& authored, size_t zones);
    // Back into the pool for the next car of the same model.
    void Give(const std::shared_ptr<engine::Mesh>& authored, DentBuffers buffers);
    // Buffers waiting in the pool for meshes of `authored`.
    size_t CountPooled(const engine::Mesh& authored) const;

private:
    std::map<uint64_t, std::vector<DentBuffers>> m_free;  // by the authored mesh's id
};
