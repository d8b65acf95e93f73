/*
 * Negates each normal and swaps two corners of each triangle, so that lighting and face culling
 * agree on which side is the front.
 */
#include "scenery/reverse_normals.h"

#include <utility>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

void ReverseNormals::Start() {
    auto* filter = GetGameObject()->GetComponent<engine::MeshFilter>();
    if (!filter) return;
    engine::Mesh* mesh = filter->GetMesh();
    if (!mesh) return;

    for (auto& normal : mesh->Normals)
        normal = -normal;
    mesh->MarkChanged();

    for (int sub = 0; sub < mesh->SubMeshCount(); ++sub) {
        std::vector<uint32_t> triangles = mesh->GetTriangles(sub);
        for (size_t k = 0; k + 2 < triangles.size(); k += 3)
            std::swap(triangles[k], triangles[k + 1]);
        // The swaps were made in a local list; the submesh changes only here.
        mesh->SetTriangles(std::move(triangles), sub);
    }
}
