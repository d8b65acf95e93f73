/*
 * Works out the material, colour and texture offset for each slot of a renderer, and keeps it in
 * the render system's lists while it is enabled. Overrides sit in lists of optionals that grow on
 * demand, so an empty entry or a slot past the end falls back to the material. The world bounds
 * come from the mesh of the MeshFilter beside it. m_registered pairs each Add with one Remove.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

// Copies on first use: the shared mesh is cloned once and m_mesh then points to the clone, so
// GetSharedMesh returns the clone too. SetSharedMesh resets m_ownsCopy, and the next call clones
// again.
Mesh* MeshFilter::GetMesh() {
    if (!m_mesh) return nullptr;
    if (!m_ownsCopy) {
        m_mesh = std::make_shared<Mesh>(*m_mesh);
        m_ownsCopy = true;
    }
    return m_mesh.get();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
}
const std::shared_ptr<Material>& MeshRenderer::GetSharedMaterial() const {
    static const std::shared_ptr<Material> none;
    return m_materials.empty() ? none : m_materials[0];
}
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_materials.assign(1, std::move(material));
}
void MeshRenderer::SetSharedMaterial(int slot, std::shared_ptr<Material> material) {
    if (slot < 0) return;
    // Slots skipped by the growth hold null materials, for which GetColor gives white.
    if (static_cast<int>(m_materials.size()) <= slot) m_materials.resize(static_cast<size_t>(slot) + 1);
    m_materials[static_cast<size_t>(slot)] = std::move(material);
}
const Material* MeshRenderer::GetMaterialForSubMesh(int subMesh) const {
    if (m_materials.empty()) return nullptr;
    // Clamps at both ends: with two materials, sub-mesh 5 gives index 1 and sub-mesh -1 gives
    // index 0. The size minus one relies on the empty check above.
    const size_t i = std::min(static_cast<size_t>(std::max(0, subMesh)), m_materials.size() - 1);
    return m_materials[i].get();
}

void MeshRenderer::SetColorOverride(int slot, const Color& color) {
    if (slot < 0) {
        // Takes the longer of the two lists, so that no existing override keeps its old colour,
        // and at least one entry, so that a renderer without materials can still be tinted.
        const size_t n = std::max<size_t>(1, std::max(m_materials.size(), m_colorOverrides.size()));
        m_colorOverrides.assign(n, color);
        return;
    }
    if (static_cast<int>(m_colorOverrides.size()) <= slot)
        m_colorOverrides.resize(static_cast<size_t>(slot) + 1);
    m_colorOverrides[static_cast<size_t>(slot)] = color;
}
void MeshRenderer::ClearColorOverride(int slot) {
    if (slot < 0) {
        m_colorOverrides.clear();
        return;
    }
    // Empties the entry without shrinking the list, so the other slots keep their indices.
    if (slot < static_cast<int>(m_colorOverrides.size())) m_colorOverrides[static_cast<size_t>(slot)].reset();
}
void MeshRenderer::ClearColorOverrides() {
    m_colorOverrides.clear();
}
bool MeshRenderer::HasColorOverride(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_colorOverrides.size()) &&
           m_colorOverrides[static_cast<size_t>(slot)].has_value();
}
Color MeshRenderer::GetColor(int slot) const {
    if (HasColorOverride(slot)) return *m_colorOverrides[static_cast<size_t>(slot)];
    const Material* m = GetMaterialForSubMesh(slot);
    return m ? m->MainColor : Color::White();
}
void MeshRenderer::SetTextureOffsetOverride(int slot, const Vector2& offset) {
    if (slot < 0) return;
    if (static_cast<int>(m_offsetOverrides.size()) <= slot)
        m_offsetOverrides.resize(static_cast<size_t>(slot) + 1);
    m_offsetOverrides[static_cast<size_t>(slot)] = offset;
}
Vector2 MeshRenderer::GetTextureOffset(int slot) const {
    if (slot >= 0 && slot < static_cast<int>(m_offsetOverrides.size()) &&
        m_offsetOverrides[static_cast<size_t>(slot)])
        return *m_offsetOverrides[static_cast<size_t>(slot)];
    const Material* m = GetMaterialForSubMesh(slot);
    return m ? m->TextureOffset : Vector2(0.0f);
}

Bounds MeshRenderer::GetWorldBounds() const {
    const Transform* t = GetTransform();
    Bounds result;
    // Without a mesh the box stays a single point at the object's position.
    result.Min = result.Max = t->GetPosition();
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->GetSharedMesh()) return result;
    const Bounds& local = filter->GetSharedMesh()->GetBounds();
    const Matrix4 m = t->LocalToWorldMatrix();
    bool first = true;
    // All eight corners are transformed because a rotation can make any of them the extreme one.
    // The bits of i pick the sides: i = 5 takes Max.x, Min.y and Max.z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? local.Max.x : local.Min.x, (i & 2) ? local.Max.y : local.Min.y,
                             (i & 4) ? local.Max.z : local.Min.z);
        const Vector3 w(m * Vector4(corner, 1.0f));
        if (first) {
            // The first corner replaces the starting point, otherwise the box would stretch to the
            // object's position even when the mesh lies away from it.
            result.Min = result.Max = w;
            first = false;
        } else {
            result.Encapsulate(w);
        }
    }
    return result;
}

void MeshRenderer::OnEnable() {
    if (m_registered.Value || !GetWorld()) return;
    GetWorld()->GetSystem<RenderSystem>().Add(this);
    m_registered.Value = true;
}
void MeshRenderer::OnDisable() {
    if (!m_registered.Value) return;
    if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this);
    // Cleared even when the render system is no longer found, so a later OnEnable can register
    // again.
    m_registered.Value = false;
}
void MeshRenderer::OnDestroy() {
    OnDisable();
}

}  // namespace engine
