#pragma once
// Dents in a car's body. Every hit that costs a damage zone condition pushes the body's vertices near
// the contact inward, in the body's own frame: deeper for a harder hit (the condition the zone lost,
// with every damage multiplier already in it), fading out over a radius. Dents add up over a match, up
// to an authored depth per zone, and never reach into the middle of the body, so a wreck still reads as
// a car. A repair takes back the same share of a zone's dents as it gives back of the zone's condition;
// Reset restores the authored shape.
// The shape is game state: the same maths runs in every build, headless too. Nothing runs on a frame
// without a hit: the meshes are rebuilt once at the end of a frame that dented them (however many hits
// it had), and only then does the renderer upload them again; while nothing is drawn (headless) the
// drawn copy is left until a frame is.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "vehicles/dent_mesh_pool.h"

namespace engine {
class MeshFilter;
class Transform;
}  // namespace engine

class CarDamagePoint;

class CarDents : public engine::ComponentOf<CarDents> {
public:
    CarDents() = default;
    // A copy keeps the authored settings, never the meshes of the original.
    CarDents(const CarDents& other);

    // --- authored settings ---
    // The body node below the car root; dents are worked out in its frame.
    std::string m_bodyPath = "GroundHug/ModelRoot/Model/Body";
    // Nodes below the body whose meshes dent ("" is the body itself).
    std::vector<std::string> m_meshPaths = {"", "Windows"};
    // A vertex this far (units) from the contact does not move.
    float m_radius = 1.2f;
    // Depth (units) of a dent at its centre per unit of zone condition lost.
    float m_depthPerCondition = 1.0f;
    // Deepest (units) the dents of one zone add up to, and the furthest any vertex moves.
    float m_maxZoneDepth = 0.5f;
    // Share of the body's half-size along a push that no dent enters (the middle of the car).
    float m_keptCore = 0.35f;

    // Tells the dents which zones the car has (their order is the damage model's); vertices belong to
    // whichever zone's hit pushed them. Takes the car's own mesh copies from the world's pool.
    void Attach(const std::vector<CarDamagePoint*>& zones);
    // A hit at `worldPoint` pushing along `worldDirection` (toward the inside of the car; zero: toward
    // the body's middle) that cost zone `zone` `conditionLost`. The drawn mesh shows it after this
    // frame's LateUpdate.
    void Dent(const engine::Vector3& worldPoint, const engine::Vector3& worldDirection, float conditionLost,
              int zone);
    // Takes back `shareRepaired[z]` (0..1) of the dents of each zone z (drawn after LateUpdate).
    void Repair(const std::vector<float>& shareRepaired);
    // The authored shape again, at once.
    void Restore();

    // Added-up depth of zone `zone`'s dents (units).
    float ZoneDepth(int zone) const;
    // How far vertex `vertex` of dented mesh `mesh` (the order of m_meshPaths) is pushed in (units).
    float VertexOffset(int mesh, int vertex) const;
    int DentedMeshCount() const { return static_cast<int>(m_meshes.size()); }
    // What each zone's hits pushed the vertices of dented mesh `mesh`, body frame (zone after zone, one
    // entry per vertex); empty outside the dented meshes. The state a replay's hash covers.
    const std::vector<engine::Vector3>& ZoneOffsets(int mesh) const;

    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct DentedMesh {
        engine::Ref<engine::MeshFilter> Filter;
        std::shared_ptr<engine::Mesh> Authored;
        DentBuffers Buffers;
        engine::Matrix4 ToBody{1.0f};    // mesh node -> body frame
        engine::Matrix4 FromBody{1.0f};  // body frame -> mesh node
        bool Changed = false;            // dented since the drawn mesh was last rebuilt
    };

    // What the vertex is pushed in by all zones' dents together, in the body frame, kept out of the
    // body's core and within the deepest dent.
    engine::Vector3 TotalOffset(const DentedMesh& dented, size_t vertex) const;
    void Rebuild(DentedMesh& dented);
    void ReleaseMeshes();

    engine::Transform* m_body = nullptr;
    std::vector<DentedMesh> m_meshes;
    std::vector<float> m_zoneDepth;
    engine::Vector3 m_bodyCenter{0.0f};   // of the authored body mesh, body frame
    engine::Vector3 m_bodyExtents{0.0f};  // half sizes, body frame
};
