#pragma once
// Turns the corners of a flat convex outline lying in the horizontal plane into a mesh: a triangle fan
// around one corner, with texture coordinates spanning the outline's bounding rectangle once.
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/mesh.h"

class HullMesher {
public:
    // Mesh of the outline `vertices` (3-D points in outline order, expected in one horizontal plane).
    // The vertices are kept unchanged and in order; normals and bounds are computed; u and v run from
    // 0 to 1 across the x and z extent. Fewer than three points give a mesh with those vertices and no
    // triangles (two points make no face); a degenerate extent (all points on a line along x or z) gets
    // 0 for that coordinate instead of a division by zero.
    static std::shared_ptr<engine::Mesh> BuildPolygon(const std::vector<engine::Vector3>& vertices);

    // Fan triangulation (three indices per triangle, n - 2 triangles for n points) around the point with
    // the smallest x + y (the first such in input order), the others taken in the order of the direction
    // from each point toward that pivot. Correct for convex outlines and for any outline whose corners
    // are all visible from the pivot. Two points give the indices 0 and 1; fewer give nothing.
    static std::vector<int> TriangulateHull(const std::vector<engine::Vector2>& inputVerts);

    // Direction angle from `from` to `to` in degrees, in [0, 360).
    static float PositiveAngleTo(const engine::Vector2& from, const engine::Vector2& to);
};
