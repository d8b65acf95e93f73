#pragma once
// Helpers that build the widget trees of the screens in code: rectangles, rounded panels, labels and
// bold arcade buttons, all in canvas units of the 1080x1920 reference layout. Every screen builder uses
// them so the child names the screens look up and the look of the game stay in one place.
#include <string>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class World;
}  // namespace engine

namespace ScreenBuild {

// The arcade palette shared by the screens.
namespace Palette {
inline constexpr engine::Color Ink{0.08f, 0.07f, 0.12f, 1.0f};         // outlines, dark text
inline constexpr engine::Color Panel{0.13f, 0.12f, 0.20f, 0.92f};      // pop-up and bar backgrounds
inline constexpr engine::Color PanelLight{0.22f, 0.21f, 0.32f, 1.0f};  // inner frames
inline constexpr engine::Color Play{0.18f, 0.80f, 0.34f, 1.0f};        // go / play / collect
inline constexpr engine::Color Buy{1.0f, 0.76f, 0.10f, 1.0f};          // coins, prices
inline constexpr engine::Color Action{0.98f, 0.36f, 0.16f, 1.0f};      // launch, upgrade
inline constexpr engine::Color Neutral{0.30f, 0.55f, 0.95f, 1.0f};     // arrows, settings, close
inline constexpr engine::Color Off{0.35f, 0.35f, 0.40f, 1.0f};         // switched-off track, empty segment
inline constexpr engine::Color Text{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace Palette

// A child with a RectTransform: anchors (min = max when only one is given), pivot, size, position.
engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 size,
                             engine::Vector2 position = {0, 0});
engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                             engine::Vector2 size, engine::Vector2 position = {0, 0});
// A child stretched over the whole parent (insets left, bottom, right, top).
engine::GameObject* MakeStretched(engine::GameObject* parent, const std::string& name, float left = 0,
                                  float bottom = 0, float right = 0, float top = 0);
// A rounded, coloured rectangle; it takes pointer hits only when `raycast` is set.
engine::Image* MakePanel(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 position, const engine::Color& color,
                         float cornerRadius = 24.0f, bool raycast = false);
// A label stretched over `parent` (or over a new child `name` of the given size when size is non-zero).
engine::Text* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                        int fontSize, const engine::Color& color = Palette::Text,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A bold rounded button with a dark outline and a label child "Label".
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                           const engine::Color& color, engine::Vector2 anchor, engine::Vector2 size,
                           engine::Vector2 position, int fontSize = 56);
// The object of a full-screen view under the canvas: stretched, with its group-opacity component,
// created inactive so that the builder can add the view and its children before its creation hook runs.
// The builder activates it when done.
engine::GameObject* MakeViewObject(engine::GameObject* canvas, const std::string& name);

}  // namespace ScreenBuild
