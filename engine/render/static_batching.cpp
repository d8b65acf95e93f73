/*
 * Bakes the meshes under a root into shared meshes expressed in the root's space. Combine walks
 * the enabled renderers, assigns each submesh to a group by material, colour override and shadow
 * casting, and appends its transformed triangles to that group's mesh. After the walk, each group
 * becomes a child object with its own renderer, and the source renderers are switched off. Moving
 * a source object later no longer shows, as its vertices are already baked.
 */
#include "engine/render/static_batching.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
// One output mesh in the making. Tint counts as part of the key only when HasOverride is set.
struct Group {
    std::shared_ptr<Material> MaterialRef;
    bool HasOverride = false;
    Color Tint;
    bool CastShadows = true;
    std::shared_ptr<Mesh> Combined;
    std::vector<uint32_t> Indices;
};
}  // namespace

int StaticBatching::Combine(GameObject* root) {
    if (!root) {
        Log::Warning("[StaticBatching] No root object to combine");
        return 0;
    }
    const Matrix4 toRoot = root->GetTransform()->WorldToLocalMatrix();
    std::vector<Group> groups;
    std::vector<MeshRenderer*> combined;
    std::vector<int> remap;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(false)) {
        if (!r->IsEnabled()) continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->GetSharedMesh().get() : nullptr;
        if (!mesh || mesh->Vertices.empty()) continue;
        // A root at x = 10 and an object at x = 12, both unrotated and unscaled, give a shift of
        // 2, so the combined mesh still follows the root.
        const Matrix4 m = toRoot * r->GetTransform()->LocalToWorldMatrix();
        // Normals need the inverse transpose to stay perpendicular to the surface under uneven
        // scale.
        const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const auto& tris = mesh->GetTriangles(s);
            if (tris.empty()) continue;
            // Submeshes past the end of the material list use its last entry: with two materials,
            // submesh 3 takes slot 1.
            const size_t slot =
                std::min<size_t>(static_cast<size_t>(s),
                                 r->GetSharedMaterials().empty() ? 0 : r->GetSharedMaterials().size() - 1);
            std::shared_ptr<Material> mat =
                r->GetSharedMaterials().empty() ? nullptr : r->GetSharedMaterials()[slot];
            const bool hasOverride = r->HasColorOverride(s);
            const Color tint = r->GetColor(s);
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.MaterialRef == mat && g.HasOverride == hasOverride &&
                       (!hasOverride || g.Tint == tint) && g.CastShadows == r->CastShadows;
            });
            if (it == groups.end()) {
                Group g;
                g.MaterialRef = mat;
                g.HasOverride = hasOverride;
                g.Tint = tint;
                g.CastShadows = r->CastShadows;
                g.Combined = std::make_shared<Mesh>("Combined Mesh (" +
                                                    (mat ? mat->Name : std::string("Default")) + ")");
                groups.push_back(std::move(g));
                // Adding may reallocate the vector, so the iterator is taken anew.
                it = groups.end() - 1;
            }
            Mesh& out = *it->Combined;
            // Maps source to output vertices, so a corner shared by triangles is copied once. It
            // restarts for each submesh because the next one may go to another group.
            remap.assign(mesh->Vertices.size(), -1);
            for (uint32_t index : tris) {
                if (remap[index] < 0) {
                    remap[index] = static_cast<int>(out.Vertices.size());
                    out.Vertices.push_back(Vector3(m * Vector4(mesh->Vertices[index], 1.0f)));
                    // Missing attributes get a filler value, which keeps these arrays as long as
                    // Vertices.
                    out.Normals.push_back(index < mesh->Normals.size()
                                              ? Math::Normalized(nm * mesh->Normals[index])
                                              : Vector3(0.0f));
                    out.Uv.push_back(index < mesh->Uv.size() ? mesh->Uv[index] : Vector2(0.0f));
                    out.Colors.push_back(index < mesh->Colors.size() ? mesh->Colors[index] : Color::White());
                }
                it->Indices.push_back(static_cast<uint32_t>(remap[index]));
            }
        }
        combined.push_back(r);
    }
    for (Group& g : groups) {
        g.Combined->SetTriangles(std::move(g.Indices), 0);
        g.Combined->RecalculateBounds();
        GameObject* child = root->AddChild(g.Combined->Name);
        child->SetLayer(root->GetLayer());
        child->AddComponent<MeshFilter>()->SetSharedMesh(g.Combined);
        MeshRenderer* renderer = child->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(g.MaterialRef);
        if (g.HasOverride) renderer->SetColorOverride(0, g.Tint);
        renderer->CastShadows = g.CastShadows;
    }
    for (MeshRenderer* r : combined)
        r->SetEnabled(false);
    return static_cast<int>(groups.size());
}

}  // namespace engine
