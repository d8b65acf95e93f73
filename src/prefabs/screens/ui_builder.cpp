/*
 * Turns short calls into child objects with a rectangle and, where needed, an image, text or
 * button on them. The larger helpers are made from the smaller ones, so a change in MakeRect or
 * MakeStretched reaches panels, labels and buttons alike. Parents are used unchecked and must not
 * be null. A view starts with MakeViewObject, gets its widgets from the other helpers and is
 * activated by its builder at the end.
 */
#include "prefabs/screens/ui_builder.h"

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ScreenBuild {

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 size,
                             engine::Vector2 position) {
    engine::GameObject* go = parent->AddChild(name);
    go->AddComponent<engine::RectTransform>()->Set(anchorMin, anchorMax, pivot, size, position);
    return go;
}

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                             engine::Vector2 size, engine::Vector2 position) {
    // One anchor for both corners gives a fixed size, and the centre pivot makes position the
    // middle of the widget, not its edge.
    return MakeRect(parent, name, anchor, anchor, {0.5f, 0.5f}, size, position);
}

engine::GameObject* MakeStretched(engine::GameObject* parent, const std::string& name, float left,
                                  float bottom, float right, float top) {
    engine::GameObject* go = parent->AddChild(name);
    go->AddComponent<engine::RectTransform>()->Stretch(left, bottom, right, top);
    return go;
}

engine::Image* MakePanel(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 position, const engine::Color& color,
                         float cornerRadius, bool raycast) {
    engine::GameObject* go = MakeRect(parent, name, anchor, size, position);
    auto* image = go->AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetCornerRadius(cornerRadius);
    image->SetRaycastTarget(raycast);
    return image;
}

engine::Text* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                        int fontSize, const engine::Color& color, engine::TextAnchor alignment) {
    // The text area always equals the parent's, so a label is placed or sized through the object
    // it is put in.
    engine::GameObject* go = MakeStretched(parent, name);
    auto* label = go->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetOutline(true, Palette::Ink, 3.0f);
    // Labels never swallow a press meant for the button under them.
    label->SetRaycastTarget(false);
    return label;
}

engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                           const engine::Color& color, engine::Vector2 anchor, engine::Vector2 size,
                           engine::Vector2 position, int fontSize) {
    engine::GameObject* go = MakeRect(parent, name, anchor, size, position);
    // The outline is a slightly larger dark panel behind the face, drawn first as the button's own image.
    auto* outline = go->AddComponent<engine::Image>();
    outline->SetColor(Palette::Ink);
    // Both radii follow the height, so buttons of different sizes keep the same shape: 220 high
    // gives 70.4 outside and 61.6 for the face.
    outline->SetCornerRadius(size.y * 0.32f);
    // The inset is 10 at the bottom and 6 on the other sides, which leaves a thicker lower rim and
    // puts the face's centre 2 units above the button's.
    engine::GameObject* face = MakeStretched(go, "Face", 6, 10, 6, 6);
    auto* faceImage = face->AddComponent<engine::Image>();
    faceImage->SetColor(color);
    faceImage->SetCornerRadius(size.y * 0.28f);
    faceImage->SetRaycastTarget(false);
    auto* button = go->AddComponent<engine::Button>();
    // The face, not the dark outline, is the graphic the button works on, so the rim keeps its
    // colour.
    button->SetTargetGraphic(faceImage);
    // The label is added after the face so that it is drawn over it. Callers that look up "Label"
    // later must pass some text, even a placeholder.
    if (!label.empty()) MakeLabel(go, "Label", label, fontSize);
    return button;
}

engine::GameObject* MakeViewObject(engine::GameObject* canvas, const std::string& name) {
    engine::GameObject* go = canvas->AddChild(name);
    // This has to come before the first component is added, and each builder must activate the
    // object again once its view is complete.
    go->SetActive(false);
    go->AddComponent<engine::RectTransform>()->Stretch();
    go->AddComponent<engine::CanvasGroup>();
    return go;
}

}  // namespace ScreenBuild
