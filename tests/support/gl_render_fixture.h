#pragma once
// Render-test fixture: a World whose render system draws through the GL backend into an offscreen
// framebuffer (Mesa llvmpipe through SDL's offscreen driver, no X server). Skips only when no GL
// context can be made at all, and says why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "scenarios/offscreen_gl.h"

namespace derby::test {

class GlRenderTest : public ::testing::Test {
protected:
    static constexpr int c_width = 128;
    static constexpr int c_height = 96;

    void SetUp() override {
        std::string why;
        m_context = derby::scenarios::OpenOffscreenGl(c_width, c_height, &why);
        if (!m_context) GTEST_SKIP() << "no GL context can be created here: " << why;
        NewWorld();
    }

    // A fresh world drawing through a new GL backend, with plain settings so that expected colours are
    // easy to compute (a test that runs several scenes starts each with this).
    void NewWorld() {
        m_world.reset();  // the old backend's GL objects go first
        m_world = std::make_unique<engine::World>();
        m_world->GetApplication().ScreenWidth = c_width;
        m_world->GetApplication().ScreenHeight = c_height;
        std::string why;
        auto backend = engine::platform::GlRenderBackend::Create(&why);
        ASSERT_TRUE(backend) << why;
        m_backend = backend.get();
        Render().SetBackend(std::move(backend));
        Render().Settings.Fog = false;
        Render().Settings.AmbientColor = engine::Color(0.2f, 0.2f, 0.2f);
    }

    void TearDown() override {
        m_world.reset();  // the backend's GL objects go while the context is still alive
        m_context.reset();
    }

    engine::RenderSystem& Render() { return m_world->GetSystem<engine::RenderSystem>(); }

    engine::Camera* AddCamera(const engine::Vector3& position, const engine::Vector3& target) {
        engine::GameObject* go = m_world->CreateGameObject("Camera");
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->LookAt(target);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->ClearFlags = engine::CameraClear::SolidColor;
        cam->BackgroundColor = engine::Color::Black();
        return cam;
    }

    engine::Light* AddLight(const engine::Vector3& direction, bool shadows) {
        engine::GameObject* go = m_world->CreateGameObject("Light");
        go->GetTransform()->SetRotation(engine::Math::LookRotation(
            direction, std::abs(direction.y) > 0.9f ? engine::Math::Forward : engine::Math::Up));
        auto* light = go->AddComponent<engine::Light>();
        light->LightColor = engine::Color::White();
        light->Intensity = 1.0f;
        light->Shadows = shadows;
        light->ShadowStrength = 1.0f;
        return light;
    }

    engine::MeshRenderer* AddBox(const engine::Vector3& position, const engine::Vector3& size,
                                 std::shared_ptr<engine::Material> material) {
        engine::GameObject* go = m_world->CreateGameObject("Box");
        go->GetTransform()->SetPosition(position);
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshBuilder("Box").Box(engine::Vector3(0.0f), size).Build());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    // Renders one frame into the offscreen target.
    void RenderFrame() {
        m_context->Bind();
        m_world->Step(1.0f / 60.0f);
    }

    // Pixel at (x, y), origin bottom left.
    std::array<int, 4> Pixel(int x, int y) {
        const auto p = m_context->ReadPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    static int ToByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

    // Every channel of `actual` within `tolerance` of the colour.
    static ::testing::AssertionResult Near(const std::array<int, 4>& actual, const engine::Color& expected,
                                           int tolerance = 2) {
        const int want[3] = {ToByte(expected.r), ToByte(expected.g), ToByte(expected.b)};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(actual[static_cast<size_t>(i)] - want[i]) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") expected ("
                       << want[0] << ", " << want[1] << ", " << want[2] << ") +-" << tolerance;
        }
        return ::testing::AssertionSuccess();
    }

    engine::LogCapture m_log;
    std::unique_ptr<engine::platform::OffscreenContext> m_context;
    std::unique_ptr<engine::World> m_world;
    engine::platform::GlRenderBackend* m_backend = nullptr;
};

}  // namespace derby::test
