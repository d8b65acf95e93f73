// Mesh data, the low-poly builder and the mesh filter's own copy.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/log.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

namespace {
using engine::Mesh;
using engine::MeshBuilder;
using engine::Vector3;

// One shape to build and what its mesh must measure. A Triangles value of 0 means the exact count
// is not checked, only that there are some. Shapes that are not Closed are flat sheets whose faces
// must all point up.
struct PrimitiveCase {
    const char* Name;
    std::function<void(MeshBuilder&)> Build;
    size_t Triangles;
    Vector3 Min, Max;
    bool Closed;  // every face's normal points away from a point inside
    // Must lie strictly inside a closed shape: a point on one of its faces would make the outward
    // test for that face come out as zero and fail.
    Vector3 Inside{0.0f};
};

TEST(MeshBuilderTest, PrimitivesHaveTheirTrianglesBoundsAndOutwardFlatNormals) {
    const float r = 0.5f;
    const PrimitiveCase cases[] = {
        {"box",
         [](MeshBuilder& b) {
             b.Box({0, 0, 0}, {2, 1, 4});
         },
         12,
         {-1, -0.5f, -2},
         {1, 0.5f, 2},
         true},
        {"cylinder",
         [](MeshBuilder& b) {
             // Eight side quads give 16 triangles and two caps of 8 give the other 16. With 8
             // segments some vertices fall on the X and Z axes, so the bounds reach the full
             // radius.
             b.Cylinder({0, 0, 0}, 1, 2, 8);
         },
         32,
         {-1, -1, -1},
         {1, 1, 1},
         true},
        {"wheel",
         [](MeshBuilder& b) {
             // The axle runs along X: the width of 0.5 shows up as 0.25 to each side there, while
             // the radius fills Y and Z.
             b.Wheel({0, 0, 0}, 1, 0.5f, 8);
         },
         32,
         {-0.25f, -1, -1},
         {0.25f, 1, 1},
         true},
        {"icosphere",
         [](MeshBuilder& b) {
             // One subdivision splits each of the 20 icosahedron faces into 4, giving 80.
             b.IcoSphere({0, 0, 0}, 1, 1);
         },
         80,
         {-1, -1, -1},
         {1, 1, 1},
         true},
        {"uv sphere",
         [](MeshBuilder& b) {
             // Of the 4 rows, the two at the poles have 8 triangles each and the two between have
             // 16 each: 16 + 32 = 48.
             b.UvSphere({0, 0, 0}, 1, 8, 4);
         },
         48,
         {-1, -1, -1},
         {1, 1, 1},
         true},
        {"cone",
         [](MeshBuilder& b) {
             // The position given is the centre of the base, so a base at y = -1 with height 2
             // puts the tip at y = 1.
             b.Cone({0, -1, 0}, 1, 2, 8);
         },
         16,
         {-1, -1, -1},
         {1, 1, 1},
         true},
        {"capsule",
         [r](MeshBuilder& b) {
             // The height of 2 includes the round ends, hence bounds of -1 to 1 in Y rather than a
             // further radius beyond them.
             b.Capsule({0, 0, 0}, r, 2, 8);
         },
         0,
         {-r, -1, -r},
         {r, 1, r},
         true},
        {"wedge",
         [](MeshBuilder& b) {
             // The slope passes through the centre of the bounds, so the origin lies on a face.
             // The inside point is therefore moved down and towards +Z, into the solid half.
             b.Wedge({0, 0, 0}, {2, 2, 2});
         },
         8,
         {-1, -1, -1},
         {1, 1, 1},
         true,
         {0, -0.5f, 0.5f}},
        {"disc",
         [](MeshBuilder& b) {
             b.Disc({0, 0, 0}, 1, 16);
         },
         16,
         {-1, 0, -1},
         {1, 0, 1},
         false},
        {"ring",
         [](MeshBuilder& b) {
             b.Ring({0, 0, 0}, 0.5f, 1, 16);
         },
         32,
         {-1, 0, -1},
         {1, 0, 1},
         false},
        {"plane",
         [](MeshBuilder& b) {
             // Two divisions each way make 4 cells of 2 triangles, whatever the lengths of the
             // sides.
             b.Plane({0, 0, 0}, 2, 4, 2);
         },
         8,
         {-1, 0, -2},
         {1, 0, 2},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MeshBuilder builder(c.Name);
        c.Build(builder);
        auto mesh = builder.Build();
        if (c.Triangles > 0) {
            EXPECT_EQ(mesh->TriangleCount(), c.Triangles);
        }
        EXPECT_GT(mesh->TriangleCount(), 0u);
        EXPECT_NEAR(glm::distance(mesh->GetBounds().Min, c.Min), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(mesh->GetBounds().Max, c.Max), 0.0f, 1e-4f);
        // The loop below indexes normals with vertex indices, so a shorter array must stop the
        // test here.
        ASSERT_EQ(mesh->Normals.size(), mesh->Vertices.size());
        ASSERT_EQ(mesh->Uv.size(), mesh->Vertices.size());
        const auto& tris = mesh->GetTriangles(0);
        for (size_t t = 0; t < tris.size(); t += 3) {
            const Vector3 a = mesh->Vertices[tris[t]], b = mesh->Vertices[tris[t + 1]],
                          cc = mesh->Vertices[tris[t + 2]];
            const Vector3 n = mesh->Normals[tris[t]];
            // Flat: the three corners share the face normal; front faces wind clockwise around it.
            EXPECT_NEAR(glm::distance(n, mesh->Normals[tris[t + 1]]), 0.0f, 1e-5f);
            // A triangle with no area fails here too, since its cross product is zero and the
            // comparison is strict.
            EXPECT_GT(glm::dot(glm::cross(b - a, cc - a), n), 0.0f);
            // For a closed shape, outward is the direction from the inside point to the middle of
            // the face. For the top of the box that is (±x, 0.5, ±z), which has a positive dot
            // product with the normal (0, 1, 0).
            const Vector3 out = c.Closed ? (a + b + cc) / 3.0f - c.Inside : Vector3(0, 1, 0);
            EXPECT_GT(glm::dot(n, out), 0.0f) << "face " << t / 3;
        }
    }
}

TEST(MeshBuilderTest, ColoursSubMeshesTransformAndTubeFacing) {
    MeshBuilder b("Car");
    b.Box({0, 0, 0}, {1, 1, 1});
    // Colour, sub-mesh and transform are builder state that applies to shapes added afterwards.
    // The first box therefore stays white, in sub-mesh 0 and at the origin.
    b.SetColor(engine::Color::Red())
        .SetSubMesh(1)
        .SetTransform({0, 2, 0}, engine::Math::Identity)
        .Box({0, 0, 0}, {1, 1, 1});
    auto mesh = b.Build();
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 36u);
    EXPECT_EQ(mesh->GetTriangles(1).size(), 36u);
    ASSERT_EQ(mesh->Colors.size(), mesh->Vertices.size());
    EXPECT_EQ(mesh->Colors[mesh->GetTriangles(0)[0]], engine::Color::White());
    EXPECT_EQ(mesh->Colors[mesh->GetTriangles(1)[0]], engine::Color::Red());
    // The second box is centred at y = 2 and half a unit tall each way, so the top is 2.5 only if
    // the transform reached its vertices.
    EXPECT_FLOAT_EQ(mesh->GetBounds().Max.y, 2.5f);
    EXPECT_EQ(b.Peek().Vertices.size(), 0u) << "the builder is emptied by Build";

    for (bool inward : {false, true}) {
        auto tube = MeshBuilder().Tube({0, 0, 0}, 5, 1, 12, inward).Build();
        const Vector3 n = tube->Normals[0];
        const Vector3 p = tube->Vertices[0];
        // The vector from the axis to the vertex, with height left out, points outward; the normal
        // must agree with it for a normal tube and oppose it for an inward one.
        EXPECT_EQ(glm::dot(n, Vector3(p.x, 0, p.z)) > 0, !inward);
    }
}

TEST(MeshTest, SetTrianglesRefusesBadIndicesAndKeepsTheOldOnes) {
    engine::LogCapture log;
    Mesh mesh("Quad");
    mesh.Vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
    const uint64_t version = mesh.Version();
    // Each of the three calls breaks one rule: two indices are not a whole triangle, index 4 is
    // past the last of four vertices (0 to 3), and a sub-mesh number cannot be negative.
    EXPECT_FALSE(mesh.SetTriangles({0, 1}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 2}, -1));
    EXPECT_EQ(mesh.GetTriangles(0).size(), 6u);
    // A refused call must not bump the version, since nothing about the mesh changed.
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
    // Reading a sub-mesh that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(mesh.GetTriangles(5).empty());
    mesh.RecalculateNormals();
    // For the triangle 0, 1, 2 the edges are (0, 0, 1) and (1, 0, 1), and their cross product is
    // (0, 1, 0), so this winding faces up.
    EXPECT_EQ(mesh.Normals[0], Vector3(0, 1, 0));
    EXPECT_GT(mesh.Version(), version);
    const Mesh copy(mesh);
    EXPECT_NE(copy.Id(), mesh.Id()) << "a copy is a different mesh for the GPU cache";
}

class MeshFilterTest : public derby::test::WorldTest {};

TEST_F(MeshFilterTest, OwnCopyLeavesTheTemplateAndOtherInstancesAlone) {
    auto shared = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}).Build();
    auto tmpl = std::make_unique<engine::GameObject>("Dome");
    tmpl->AddComponent<engine::MeshFilter>()->SetSharedMesh(shared);
    World().RegisterTemplate("Dome", std::move(tmpl));
    auto* a = World().Instantiate(*World().GetTemplate("Dome"))->GetComponent<engine::MeshFilter>();
    auto* b = World().Instantiate(*World().GetTemplate("Dome"))->GetComponent<engine::MeshFilter>();
    EXPECT_EQ(a->GetSharedMesh(), shared);
    // Asking for the mesh, unlike asking for the shared one, gives this filter a private copy that
    // may be edited.
    Mesh* own = a->GetMesh();
    own->Normals[0] = -own->Normals[0];
    EXPECT_EQ(a->GetMesh(), own) << "the copy is made once";
    EXPECT_NE(a->GetSharedMesh(), shared);
    EXPECT_EQ(b->GetSharedMesh(), shared);
    // The copy's first normal was flipped, so the template's mesh still holds the opposite value
    // only if the edit did not reach it.
    EXPECT_EQ(shared->Normals[0], -own->Normals[0]);
    // Cloning an instance that owns a copy shares it until the clone asks for its own.
    auto* c = World().Instantiate(*a->GetGameObject())->GetComponent<engine::MeshFilter>();
    EXPECT_EQ(c->GetSharedMesh().get(), own);
    // Asking from the clone must split it off in turn, or its edits would show on the instance it
    // was cloned from.
    EXPECT_NE(c->GetMesh(), own);
}

}  // namespace
