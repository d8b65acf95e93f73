#pragma once
// Small builders for the match screens' widget trees (HUD and results): rectangles, bold rounded panels
// and outlined labels in canvas units of the 1080x1920 reference layout.
#include <memory>
#include <string>

#include "engine/base/color.h"
#include "engine/base/math.h"

namespace engine {
class GameObject;
class Image;
class Text;
enum class TextAnchor;
}  // namespace engine

namespace MatchWidgets {

// The arcade palette of the match screens.
inline const engine::Color c_ink{0.07f, 0.06f, 0.14f, 1.0f};     // outlines, dark text
inline const engine::Color c_panel{0.10f, 0.09f, 0.22f, 0.82f};  // translucent panels
inline const engine::Color c_yellow{1.0f, 0.82f, 0.10f, 1.0f};
inline const engine::Color c_white{1.0f, 1.0f, 1.0f, 1.0f};

// A child with a rectangle: anchors min..max, pivot, size and anchored position.
engine::GameObject* Rect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                         engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 size,
                         engine::Vector2 position = {0, 0});
// A child stretched over its parent with insets.
engine::GameObject* Fill(engine::GameObject* parent, const std::string& name, float inset = 0.0f);
// An image on `go`: rounded when `radius` > 0; not a pointer target unless `raycast`.
engine::Image* AddImage(engine::GameObject* go, const engine::Color& color, float radius = 0.0f,
                        bool raycast = false);
// A bold label on `go` with a thick dark outline and a drop shadow.
engine::Text* AddLabel(engine::GameObject* go, const std::string& text, int size,
                       engine::TextAnchor alignment, const engine::Color& color = c_white);

}  // namespace MatchWidgets
