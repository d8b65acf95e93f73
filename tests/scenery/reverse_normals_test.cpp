/*
 * Checks that ReverseNormals turns a mesh inside out once, when its object starts. It negates the
 * normals and reverses the winding in each submesh, working on the mesh filter's own copy so that
 * the shared mesh keeps its data. Objects without a filter or without a mesh are left alone and
 * nothing is logged.
 */
#include "scenery/reverse_normals.h"

#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

namespace {

using engine::Vector3;

class ReverseNormalsTest : public derby::test::WorldTest {};

// Two submeshes show that the reversal goes beyond submesh 0, and the sideways normal at index 3
// shows that whole vectors are negated, not just y.
std::shared_ptr<engine::Mesh> TwoSubMeshMesh() {
    auto mesh = std::make_shared<engine::Mesh>("Dome");
    mesh->Vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    mesh->Normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({2, 1, 3, 3, 1, 0}, 1);
    return mesh;
}

TEST_F(ReverseNormalsTest, StartTurnsTheObjectsOwnMeshInsideOut) {
    auto shared = TwoSubMeshMesh();
    engine::GameObject* go = World().CreateGameObject("Sky");
    auto* filter = go->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(shared);
    go->AddComponent<ReverseNormals>();
    StepFrame();

    engine::Mesh* mesh = filter->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Swapping the first two indices of a triple flips its winding and keeps its corners: 0, 1, 2
    // becomes 1, 0, 2.
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<uint32_t>{1, 2, 3, 1, 3, 0}));
    EXPECT_EQ(mesh->Normals[0], Vector3(0, -1, 0));
    EXPECT_EQ(mesh->Normals[3], Vector3(-1, 0, 0));
    // The template's mesh, shared with other copies, is untouched.
    EXPECT_EQ(shared->GetTriangles(0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(shared->Normals[0], Vector3(0, 1, 0));

    // Only once: later frames leave it as it is.
    StepFrames(3);
    // A reversal on every frame would have run four times by now and restored 0, 1, 2.
    EXPECT_EQ(filter->GetMesh()->GetTriangles(0), (std::vector<uint32_t>{1, 0, 2}));
}

TEST_F(ReverseNormalsTest, WithoutAMeshNothingHappens) {
    engine::GameObject* bare = World().CreateGameObject("NoFilter");
    bare->AddComponent<ReverseNormals>();
    engine::GameObject* empty = World().CreateGameObject("EmptyFilter");
    auto* filter = empty->AddComponent<engine::MeshFilter>();
    empty->AddComponent<ReverseNormals>();
    StepFrames(2);
    EXPECT_EQ(filter->GetSharedMesh(), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
