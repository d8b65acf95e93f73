#pragma once
// Replaces every material of a car by one material and later puts the originals back; the garage shows a
// car the player does not own as a silhouette this way.
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class MeshRenderer;
struct Material;
}  // namespace engine

// A renderer, its material list and its per-slot colours (the car's paint) as they were before a swap.
struct RendererMaterials {
    engine::Ref<engine::MeshRenderer> renderer;
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<std::optional<engine::Color>> colors;
};

class CarMaterialSwap : public engine::ComponentOf<CarMaterialSwap> {
public:
    CarMaterialSwap() = default;
    CarMaterialSwap(const CarMaterialSwap& other) : ComponentOf(other) {}

    // Saves the material lists and colour overrides of every active renderer below this object, then
    // sets all their slots to `material` and drops the overrides (a painted slot would otherwise keep its
    // paint over the new material). Swapping again before a restore keeps the first saved lists.
    void SwapMaterial(const std::shared_ptr<engine::Material>& material);
    // Gives every saved renderer its saved list and colours back; nothing without a prior swap.
    void RestoreMaterials();

private:
    std::vector<RendererMaterials> m_originalConfig;
    // A swap is in place (the saved lists are the real originals).
    bool m_swapped = false;
};
