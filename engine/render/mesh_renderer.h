#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it with one material per sub-mesh slot.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"

namespace engine {

class MeshFilter : public ComponentOf<MeshFilter> {
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& other) : ComponentOf(other), m_mesh(other.m_mesh) {}

    // The mesh shared with every copy of the template (do not edit it).
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        m_mesh = std::move(mesh);
        m_ownsCopy = false;
    }
    // This object's own copy of the mesh, made on first call, safe to edit (null without a mesh).
    Mesh* GetMesh();

private:
    std::shared_ptr<Mesh> m_mesh;
    bool m_ownsCopy = false;  // a clone shares the original's mesh until it asks for its own copy
};

class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    // Material slots, one per sub-mesh; slots past the list reuse the last material.
    const std::vector<std::shared_ptr<Material>>& GetSharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    const std::shared_ptr<Material>& GetSharedMaterial() const;  // slot 0 (null when none)
    void SetSharedMaterial(std::shared_ptr<Material> material);  // one slot
    void SetSharedMaterial(int slot, std::shared_ptr<Material> material);
    int MaterialCount() const { return static_cast<int>(m_materials.size()); }
    const Material* GetMaterialForSubMesh(int subMesh) const;

    // Per-renderer colours that replace the material's colour for one slot (slot < 0: every slot),
    // without touching the shared material.
    void SetColorOverride(int slot, const Color& color);
    void ClearColorOverride(int slot);
    void ClearColorOverrides();
    bool HasColorOverride(int slot) const;
    // Every slot's override (empty where the material's colour is used), to save and put back whole.
    const std::vector<std::optional<Color>>& GetColorOverrides() const { return m_colorOverrides; }
    void SetColorOverrides(std::vector<std::optional<Color>> overrides) {
        m_colorOverrides = std::move(overrides);
    }
    // The colour this renderer draws a slot with: the override, or the material's colour.
    Color GetColor(int slot) const;
    // Per-renderer texture offset for one slot (a crate kind picking its picture from an atlas).
    void SetTextureOffsetOverride(int slot, const Vector2& offset);
    Vector2 GetTextureOffset(int slot) const;

    bool CastShadows = true;
    bool ReceiveShadows = true;

    // World-space bounds of the mesh (empty box at the position without a mesh).
    Bounds GetWorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<std::optional<Color>> m_colorOverrides;
    std::vector<std::optional<Vector2>> m_offsetOverrides;
    RegisteredFlag m_registered;
};

}  // namespace engine
