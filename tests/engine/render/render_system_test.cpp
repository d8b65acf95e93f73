// What the render system gathers each frame and hands to the backend.
#include "engine/render/render_system.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_batching.h"
#include "engine/render/strip_renderers.h"
#include "support/test_world.h"

namespace {
using engine::Color;
using engine::Material;
using engine::MaterialKind;
using engine::Vector3;

// Every test starts with a camera at z = -10 looking along +Z, and unit boxes that share one mesh
// of 12 triangles. Tests either step a frame and read the statistics, or call Gather and look at
// the frame list directly.
class RenderSystemTest : public derby::test::WorldTest {
protected:
    RenderSystemTest() {
        m_camera = World().CreateGameObject("Camera")->AddComponent<engine::Camera>();
        m_camera->GetTransform()->SetPosition({0, 0, -10});
    }
    engine::RenderSystem& Rs() { return World().GetSystem<engine::RenderSystem>(); }
    engine::MeshRenderer* Box(const std::string& name, const Vector3& at, std::shared_ptr<Material> m,
                              engine::Transform* parent = nullptr) {
        auto* go = World().CreateGameObject(name, parent);
        // This is a world position even when a parent is given, so callers pass world coordinates
        // for children as well.
        go->GetTransform()->SetPosition(at);
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(m_box);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        // The material is shared between boxes. A test that wants one box in another colour uses
        // an override on the renderer instead of changing the material.
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    std::shared_ptr<engine::Mesh> m_box = engine::MeshBuilder("Box").Box({0, 0, 0}, {1, 1, 1}).Build();
    engine::Camera* m_camera;
};

TEST_F(RenderSystemTest, OnlyEnabledRenderersOfActiveObjectsAreDrawnWithTheirColours) {
    auto paint = Material::Create("Paint", MaterialKind::Lit, Color::Green());
    auto* plain = Box("Plain", {0, 0, 0}, paint);
    auto* painted = Box("Painted", {2, 0, 0}, paint);
    painted->SetColorOverride(0, Color::Red());
    auto* off = Box("Off", {4, 0, 0}, paint);
    off->SetEnabled(false);
    auto* hidden = Box("Hidden", {6, 0, 0}, paint);
    hidden->GetGameObject()->SetActive(false);
    auto* light = World().CreateGameObject("Sun")->AddComponent<engine::Light>();
    light->GetTransform()->SetEulerAngles({90, 0, 0});
    StepFrame();

    const auto& stats = Rs().LastStats();
    EXPECT_EQ(stats.MeshDraws, 2);
    // Two boxes of 12 triangles; the disabled and the inactive one add nothing.
    EXPECT_EQ(stats.Triangles, 24u);
    Rs().Gather();
    // Held by reference, so after another Gather the same name shows the new contents.
    const auto& list = Rs().FrameList();
    ASSERT_EQ(list.Opaque.size(), 2u);
    EXPECT_EQ(list.Opaque[0].Tint, Color::Green());
    EXPECT_EQ(list.Opaque[1].Tint, Color::Red());
    // The last column of the world matrix is the translation, with 1 as its fourth component.
    EXPECT_EQ(list.Opaque[1].World[3], engine::Vector4(2, 0, 0, 1));
    EXPECT_TRUE(list.Camera.Valid);
    EXPECT_TRUE(list.Light.Valid);
    EXPECT_NEAR(list.Light.Direction.y, -1.0f, 1e-5) << "pitched 90 degrees: shining down";

    // Three changes at once: the override goes, the disabled box returns and the plain one is
    // destroyed. That leaves two draws again, and the first is the formerly red box, back to the
    // material's green.
    painted->ClearColorOverride(0);
    off->SetEnabled(true);
    World().DestroyImmediate(plain->GetGameObject());
    Rs().Gather();
    ASSERT_EQ(list.Opaque.size(), 2u);
    EXPECT_EQ(list.Opaque[0].Tint, Color::Green());
    // The override belonged to the renderer, so the shared material must have kept its own colour
    // throughout.
    EXPECT_EQ(paint->MainColor, Color::Green());
}

TEST_F(RenderSystemTest, TransparentDrawsAreSortedFarthestFirstAndSlotsPickMaterials) {
    auto glass = Material::Create("Glass", MaterialKind::Transparent, Color(1, 1, 1, 0.5f));
    // Created in the order near, far, middle, so the list comes out right only if it is sorted.
    // From the camera at z = -10 the depths are 5, 30 and 15.
    Box("Near", {0, 0, -5}, glass);
    Box("Far", {0, 0, 20}, glass);
    Box("Middle", {0, 0, 5}, glass);
    Rs().Gather();
    const auto& t = Rs().FrameList().Transparent;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_GT(t[0].ViewDepth, t[1].ViewDepth);
    EXPECT_GT(t[1].ViewDepth, t[2].ViewDepth);

    // Two sub-meshes, one material: both slots reuse the last material; colour override per slot.
    auto two =
        engine::MeshBuilder().Box({0, 0, 0}, {1, 1, 1}).SetSubMesh(1).Box({0, 1, 0}, {1, 1, 1}).Build();
    auto* r = Box("Two", {0, 0, 0}, Material::Create("Body"));
    r->GetComponent<engine::MeshFilter>()->SetSharedMesh(two);
    r->SetColorOverride(1, Color::Blue());
    Rs().Gather();
    const auto& o = Rs().FrameList().Opaque;
    // The three glass boxes are still in the world but belong to the transparent list, so only the
    // two sub-meshes of the new box are counted here.
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].MaterialData, o[1].MaterialData);
    EXPECT_EQ(o[0].Tint, Color::White());
    EXPECT_EQ(o[1].Tint, Color::Blue());
}

TEST_F(RenderSystemTest, ScreenBatchesAddedDuringTheRenderStageAreSubmittedThenCleared) {
    // Stands in for a user interface: it adds one triangle to the frame list in each render stage,
    // as a system outside the renderer would.
    struct Ui : engine::WorldSystem {
        using WorldSystem::WorldSystem;
        void OnRenderStage() override {
            auto& b = m_world.GetSystem<engine::RenderSystem>().FrameList().AddScreenBatch();
            b.Vertices = {{{0, 0}, {0, 0}, Color::White()},
                          {{0, 1}, {0, 0}, Color::White()},
                          {{1, 1}, {0, 0}, Color::White()}};
            b.Indices = {0, 1, 2};
        }
    };
    // Created before the render system: its render stage runs first, and its batch must survive.
    World().GetSystem<Ui>();
    StepFrame();
    EXPECT_EQ(Rs().LastStats().ScreenBatches, 1);
    EXPECT_TRUE(Rs().FrameList().Screen.empty()) << "cleared after submission";
    StepFrame();
    // If the list were not cleared between frames, this second frame would submit two batches.
    EXPECT_EQ(Rs().LastStats().ScreenBatches, 1) << "one per frame, not piling up";
}

TEST_F(RenderSystemTest, MeshesOutOfViewOnlyCastShadows) {
    auto paint = Material::Create("Paint");
    Box("InView", {0, 0, 0}, paint);
    Box("BehindCaster", {0, 0, -30}, paint);
    Box("BehindPlain", {0, 0, -30}, paint)->CastShadows = false;
    Box("FarAside", {500, 0, 0}, paint);
    // Portrait screen: the view is 3.25 units wide each side at this distance; centre just outside.
    Box("EdgeOverlap", {3.8f, 0, 0}, paint);
    StepFrame();
    // Only the boxes in view count as draws: the first one and the one at the edge.
    EXPECT_EQ(Rs().LastStats().MeshDraws, 2);
    Rs().Gather();
    const auto& o = Rs().FrameList().Opaque;
    // Boxes outside the view stay in the list for as long as they cast shadows, with Visible set
    // to false. The entries keep the order of creation: in view, caster behind, far aside, edge.
    ASSERT_EQ(o.size(), 4u) << "the plain box behind the camera is dropped";
    EXPECT_TRUE(o[0].Visible);
    EXPECT_FALSE(o[1].Visible);
    EXPECT_FALSE(o[2].Visible);
    // The box spans x from 3.3 to 4.3. At its back face, 10.5 units away, the view is about 3.41
    // wide to each side, so a corner of the box is inside although its centre is not.
    EXPECT_TRUE(o[3].Visible);
}

TEST_F(RenderSystemTest, NoCameraMeansOnlyScreenBatches) {
    World().DestroyImmediate(m_camera->GetGameObject());
    Box("Box", {0, 0, 0}, Material::Create("Paint"));
    StepFrame();
    EXPECT_EQ(Rs().LastStats().MeshDraws, 0);
}

TEST_F(RenderSystemTest, TrailsFollowTheirObjectAndForgetOldPoints) {
    auto* go = World().CreateGameObject("Bullet");
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->Time = 0.5f;
    // Each frame moves the object a whole unit, well above this minimum, so every frame adds a
    // point.
    trail->MinVertexDistance = 0.1f;
    for (int i = 0; i < 10; ++i) {
        go->GetTransform()->SetPosition({0, 0, static_cast<float>(i)});
        StepFrame(0.1f);
    }
    // Points laid in the last half second remain (the clock has moved 1 s).
    EXPECT_LE(trail->Points().size(), 6u);
    // A range instead of an exact number, because the point laid exactly half a second ago may
    // fall on either side of the limit.
    EXPECT_GE(trail->Points().size(), 5u);
    EXPECT_FLOAT_EQ(trail->Points().back().Position.z, 9.0f);
    Rs().Gather();
    ASSERT_EQ(Rs().FrameList().Strips.size(), 1u);
    // Each pair of neighbouring points is joined by a quad of two triangles: 6 points make 5 quads
    // and 30 indices.
    EXPECT_EQ(Rs().FrameList().Strips[0].IndexCount, (trail->Points().size() - 1) * 6);
    trail->Clear();
    // Without this the next step could lay new points for the object, and the cleared trail would
    // start again.
    trail->Emitting = false;
    StepFrame(0.1f);
    Rs().Gather();
    EXPECT_TRUE(Rs().FrameList().Strips.empty());

    auto* line = World().CreateGameObject("Line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line->StartWidth = line->EndWidth = 0.2f;
    Rs().Gather();
    ASSERT_EQ(Rs().FrameList().Strips.size(), 1u);
    const auto& v = Rs().FrameList().StripVertices;
    // Two vertices, one for each side of the line, at each of the 3 points. The trail is empty by
    // now and adds none.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(glm::distance(v[0].Position, v[1].Position), 0.2f, 1e-5) << "full width across the line";
    // The line runs along X and is seen along Z, so its width has to extend along Y. Both vertices
    // of the pair then stay at z = 0.
    EXPECT_NEAR(v[0].Position.z, 0.0f, 1e-5) << "faces the camera (behind along -Z)";
}

TEST_F(RenderSystemTest, StaticBatchingMergesPerMaterialAndColourInTheRootsSpace) {
    auto a = Material::Create("A"), b = Material::Create("B");
    auto* root = World().CreateGameObject("Arena");
    root->GetTransform()->SetPosition({100, 0, 0});
    Box("A1", {101, 0, 0}, a, root->GetTransform());
    Box("A2", {102, 0, 0}, a, root->GetTransform());
    Box("B1", {103, 0, 0}, b, root->GetTransform());
    Box("A3 red", {104, 0, 0}, a, root->GetTransform())->SetColorOverride(0, Color::Red());
    // The groups are A in its own colour (two boxes), B, and A in red. The red box uses the same
    // material but cannot join the first group because its colour differs.
    EXPECT_EQ(engine::StaticBatching::Combine(root), 3);
    Rs().Gather();
    const auto& o = Rs().FrameList().Opaque;
    // The merged boxes must no longer be drawn by themselves, or they would appear here beside the
    // three combined meshes.
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].MeshData->TriangleCount(), 24u);
    EXPECT_EQ(o[0].MaterialData, a.get());
    EXPECT_EQ(o[2].Tint, Color::Red());
    // Vertices are in the root's space, drawn with the root's placement.
    const Vector3 worldMin = Vector3(o[0].World * engine::Vector4(o[0].MeshData->GetBounds().Min, 1));
    // The first box spans x from 100.5 to 101.5 in the world, which is 0.5 to 1.5 from the root at
    // 100. Vertices left in world space would have the root's offset added twice and give 200.5.
    EXPECT_NEAR(worldMin.x, 100.5f, 1e-4);
    // A null root is accepted and combines nothing.
    EXPECT_EQ(engine::StaticBatching::Combine(nullptr), 0);
}

}  // namespace
