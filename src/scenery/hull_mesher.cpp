#include "scenery/hull_mesher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenery/vertex_with_index.h"

using engine::Vector2;
using engine::Vector3;

float HullMesher::PositiveAngleTo(const Vector2& from, const Vector2& to) {
    float angle = std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

std::vector<int> HullMesher::TriangulateHull(const std::vector<Vector2>& inputVerts) {
    const size_t n = inputVerts.size();
    if (n < 3) {
        if (n == 2) return {0, 1};
        return {};
    }

    std::vector<VertexWithIndex> points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        points.push_back({inputVerts[i], static_cast<int>(i)});

    // Pivot: smallest x + y, the first one on ties (strict comparison keeps the earliest).
    size_t pivotAt = 0;
    for (size_t i = 1; i < n; ++i) {
        if (points[i].vertex.x + points[i].vertex.y < points[pivotAt].vertex.x + points[pivotAt].vertex.y)
            pivotAt = i;
    }
    const VertexWithIndex pivot = points[pivotAt];

    std::vector<VertexWithIndex> others;
    others.reserve(n - 1);
    for (const auto& p : points) {
        if (!p.Is(pivot)) others.push_back(p);
    }
    // Ascending direction angle from each point toward the pivot; equal angles keep input order.
    std::stable_sort(others.begin(), others.end(), [&](const VertexWithIndex& a, const VertexWithIndex& b) {
        return PositiveAngleTo(a.vertex, pivot.vertex) < PositiveAngleTo(b.vertex, pivot.vertex);
    });

    // The sorted list used as a stack with the largest angle on top: each popped point makes a triangle
    // with the point below it.
    std::vector<int> triangles;
    triangles.reserve((n - 2) * 3);
    while (!others.empty()) {
        const VertexWithIndex a = others.back();
        others.pop_back();
        if (others.empty()) break;
        triangles.push_back(pivot.index);
        triangles.push_back(a.index);
        triangles.push_back(others.back().index);
    }
    return triangles;
}

std::shared_ptr<engine::Mesh> HullMesher::BuildPolygon(const std::vector<Vector3>& vertices) {
    std::vector<Vector2> projected;
    projected.reserve(vertices.size());
    for (const auto& v : vertices)
        projected.emplace_back(v.x, v.z);

    auto mesh = std::make_shared<engine::Mesh>("HullPolygon");
    mesh->Vertices = vertices;
    const std::vector<int> fan = TriangulateHull(projected);
    // Two points give an index pair, not a triangle: such an outline has vertices but no faces.
    if (fan.size() >= 3) {
        std::vector<uint32_t> indices(fan.begin(), fan.end());
        mesh->SetTriangles(std::move(indices), 0);
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();

    const engine::Bounds& bounds = mesh->GetBounds();
    const Vector3 size = bounds.Size();
    mesh->Uv.clear();
    mesh->Uv.reserve(vertices.size());
    for (const auto& v : vertices) {
        const float u = size.x > 0.0f ? (v.x - bounds.Min.x) / size.x : 0.0f;
        const float w = size.z > 0.0f ? (v.z - bounds.Min.z) / size.z : 0.0f;
        mesh->Uv.emplace_back(u, w);
    }
    mesh->MarkChanged();
    return mesh;
}
