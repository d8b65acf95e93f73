/*
 * Rebuilds the swatch row from a list of colours. Old children are switched off and cleared before
 * anything else, so a missing template or world leaves the row empty. Each copy is then placed,
 * tinted and wired to the picker's event.
 */
#include "screens/color_picker.h"

#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

void ColorPicker::Init(const std::vector<engine::Color>& colors) {
    // Clear destroys at the end of the frame; detach the old swatches now so that the new row alone
    // is laid out and hit from this frame on.
    engine::Transform* root = GetTransform();
    for (int i = 0; i < root->ChildCount(); ++i)
        root->GetChild(i)->GetGameObject()->SetActive(false);
    Vosk::Core::TransformUtils::Clear(root);
    if (!m_swatchTemplate) {
        engine::Log::Warning("[ColorPicker] No swatch template");
        return;
    }
    engine::World* world = GetWorld();
    if (!world) return;
    for (size_t i = 0; i < colors.size(); ++i) {
        engine::GameObject* swatch = world->Instantiate(*m_swatchTemplate, GetTransform());
        swatch->SetName("Swatch" + std::to_string(i));
        swatch->SetActive(true);
        const engine::Color color = colors[i];
        if (auto* rect = swatch->GetComponent<engine::RectTransform>()) {
            // Counting from the middle of the row centres it: three colours at spacing 130 stand
            // at -130, 0 and 130.
            const float offset =
                (static_cast<float>(i) - 0.5f * static_cast<float>(colors.size() - 1)) * m_spacing;
            rect->SetAnchoredPosition({offset, 0.0f});
        }
        if (auto* image = swatch->GetComponent<engine::Image>()) image->SetColor(color);
        if (auto* button = swatch->GetComponent<engine::Button>()) {
            const int index = static_cast<int>(i);
            // Colour and index are captured by value because both locals are gone by the time of a
            // click.
            button->OnClick.Add([this, color, index] { OnColorSelected.Invoke(color, index); });
        }
    }
}
