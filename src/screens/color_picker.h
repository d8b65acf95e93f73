#pragma once
// A row of colour swatches built from a palette; a click on a swatch raises OnColorSelected with its
// colour and index. The swatches stand in one centred row; each is copied from a template button (with an
// Image) set by the builder.
#include <memory>
#include <vector>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

class ColorPicker : public engine::ComponentOf<ColorPicker> {
public:
    engine::Event<const engine::Color&, int> OnColorSelected;

    // A detached swatch tree (root with an Image and a Button), shared by the copies of this picker.
    std::shared_ptr<const engine::GameObject> m_swatchTemplate;
    // Distance between swatch centres, canvas units; the row is centred on the picker.
    float m_spacing = 130.0f;

    // Replaces the swatches by one per colour, in list order.
    void Init(const std::vector<engine::Color>& colors);
};
