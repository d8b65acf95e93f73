// The UI canvas reaches the screen: its batches go through the renderer and land on top of the scene.
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/gl_render_fixture.h"

namespace {

using derby::test::GlRenderTest;
using engine::Color;
using engine::Vector2;

TEST_F(GlRenderTest, CanvasImagesAndTextDrawOverTheScene) {
    AddCamera({0, 10, 0}, {0, 0, 0});
    AddLight({0, -1, 0}, false);
    AddBox({0, 0, 0}, {40, 1, 40},
           engine::Material::Create("Floor", engine::MaterialKind::Unlit, Color::Blue()));

    engine::GameObject* canvasObject = m_world->CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    engine::GameObject* panel = canvasObject->AddChild("Panel");
    panel->AddComponent<engine::RectTransform>();
    auto* image = panel->AddComponent<engine::Image>();
    image->SetColor(Color::Red());
    // The left half of the screen.
    panel->GetComponent<engine::RectTransform>()->Set({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::GameObject* label = canvasObject->AddChild("Label");
    label->AddComponent<engine::RectTransform>();
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("WWWW");
    text->SetFontSize(300);
    text->SetColor(Color::Green());
    label->GetComponent<engine::RectTransform>()->Set({0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    RenderFrame();
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(c_width / 4, c_height / 2), Color::Red())) << "the image covers the scene";
    EXPECT_TRUE(Near(Pixel(c_width / 4, c_height - 3), Color::Red()));
    // The right half shows the floor, with green glyph pixels where the centred label is.
    int green = 0;
    for (int y = 0; y < c_height; ++y) {
        for (int x = c_width / 2; x < c_width; ++x) {
            const auto p = Pixel(x, y);
            if (p[1] > 150 && p[0] < 90 && p[2] < 90) ++green;
        }
    }
    EXPECT_GT(green, 3);
    EXPECT_TRUE(Near(Pixel(c_width - 2, 2), Color::Blue()));
}

}  // namespace
