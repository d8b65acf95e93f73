/*
 * Makes the rectangles, images and labels that the HUD builders assemble into widget trees. Rect
 * creates the child object and Fill goes through it; AddImage and AddLabel only dress an object
 * that already exists.
 */
#include "prefabs/screens/hud_widgets.h"

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace MatchWidgets {

engine::GameObject* Rect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                         engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 size,
                         engine::Vector2 position) {
    engine::GameObject* go = parent->AddChild(name);
    go->AddComponent<engine::RectTransform>()->Set(anchorMin, anchorMax, pivot, size, position);
    return go;
}

engine::GameObject* Fill(engine::GameObject* parent, const std::string& name, float inset) {
    // With anchors on the parent's corners the size is relative to the parent, so the inset comes
    // off twice: 14 in a 260-unit parent leaves 260 - 28 = 232.
    return Rect(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-2 * inset, -2 * inset});
}

engine::Image* AddImage(engine::GameObject* go, const engine::Color& color, float radius, bool raycast) {
    auto* image = go->AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetCornerRadius(radius);
    image->SetRaycastTarget(raycast);
    return image;
}

engine::Text* AddLabel(engine::GameObject* go, const std::string& text, int size,
                       engine::TextAnchor alignment, const engine::Color& color) {
    auto* label = go->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetColor(color);
    // Text of size 68 gets a 3-unit outline, 120 gets 5. Callers wanting another one set it on the
    // returned label afterwards.
    label->SetOutline(true, c_ink, size >= 80 ? 5.0f : 3.0f);
    label->SetShadow(true, engine::Color(0, 0, 0, 0.45f), {0, -4});
    label->SetRaycastTarget(false);
    return label;
}

}  // namespace MatchWidgets
