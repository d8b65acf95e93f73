/*
 * Records each renderer's look before overwriting it, and writes the records back on restore.
 * m_swapped tells whether those records still stand for the real look: while it is set, a further
 * swap carries them over; once cleared, the next swap reads the renderers afresh.
 */
#include "fx/car_material_swap.h"

#include <algorithm>

#include "engine/render/mesh_renderer.h"

void CarMaterialSwap::SwapMaterial(const std::shared_ptr<engine::Material>& material) {
    // A second swap before a restore keeps the lists saved by the first: saving the swapped materials
    // as the "originals" would lose the car's real look for good.
    std::vector<RendererMaterials> saved;
    for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>()) {
        auto previous =
            std::find_if(m_originalConfig.begin(), m_originalConfig.end(),
                         [&](const RendererMaterials& r) { return r.renderer.Get() == renderer; });
        RendererMaterials entry{engine::Ref<engine::MeshRenderer>(renderer), renderer->GetSharedMaterials(),
                                renderer->GetColorOverrides()};
        // Example: a car with material A is swapped to B, then to C. The renderer now reports B,
        // but the entry takes A from the first record, so a restore brings back A.
        if (m_swapped && previous != m_originalConfig.end()) {
            entry.materials = previous->materials;
            entry.colors = previous->colors;
        }
        // At least one slot is filled, even for a renderer whose list is empty.
        const size_t slots = std::max<size_t>(1, renderer->GetSharedMaterials().size());
        renderer->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(slots, material));
        renderer->ClearColorOverrides();
        saved.push_back(std::move(entry));
    }
    // Replaced only after the loop, since previous points into the old list.
    m_originalConfig = std::move(saved);
    m_swapped = true;
}

void CarMaterialSwap::RestoreMaterials() {
    for (RendererMaterials& saved : m_originalConfig) {
        if (engine::MeshRenderer* renderer = saved.renderer.Get()) {
            renderer->SetSharedMaterials(saved.materials);
            renderer->SetColorOverrides(saved.colors);
        }
    }
    m_swapped = false;
}
