/*
 * Checks the faces HullMesher builds from convex outlines, and how VertexWithIndex compares.
 * TriangulateHull returns index triples that fan out from the corner with the smallest x + y.
 * BuildPolygon takes points in space and gives a mesh whose faces and UVs lie in the (x, z) plane.
 * The helpers compute areas without the mesher, so the fan is judged against an independent
 * result. Inputs too small or too flat to form a face have tests of their own.
 */
#include "scenery/hull_mesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "scenery/vertex_with_index.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Signed area in the (x, y) plane; the fan of a convex outline covers it exactly once.
float TriangleArea(const Vector2& a, const Vector2& b, const Vector2& c) {
    // The absolute value drops the winding, so areas add up whichever way the fan turns. (0, 0),
    // (2, 0), (0, 2) gives |2 * 2 - 0| / 2 = 2.
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

// Shoelace formula: the cross products of neighbouring corners sum to twice the area, and the
// modulo closes the outline from the last corner to the first. The diamond (1, 0), (0, 1), (1, 2),
// (2, 1) sums to 1 - 1 - 3 - 1 = -4, so its area is 2 in either direction of listing.
float PolygonArea(const std::vector<Vector2>& p) {
    float twice = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

// Corners run counterclockwise. With n = 5 and a start of 90 they sit at 90, 162, 234, 306 and 378
// degrees; the one at 234 has the smallest x + y, hence pivot 2 in the pentagon case.
std::vector<Vector2> RegularPolygon(int n, float radius, float startDegrees) {
    std::vector<Vector2> points;
    for (int i = 0; i < n; ++i) {
        const float a = (startDegrees + 360.0f * i / n) * engine::Math::Deg2Rad;
        points.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
    }
    return points;
}

TEST(HullMesherTest, UnitSquareGivesTwoUpwardTrianglesAroundCornerZeroWithUvsEqualToXz) {
    const std::vector<Vector3> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    auto mesh = HullMesher::BuildPolygon(square);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Vertices, square);
    const auto& indices = mesh->GetTriangles(0);
    ASSERT_EQ(indices.size(), 6u);
    for (size_t t = 0; t < 2; ++t) {
        const auto* tri = &indices[t * 3];
        EXPECT_TRUE(tri[0] == 0 || tri[1] == 0 || tri[2] == 0) << "triangle " << t;
    }
    // UVs are positions scaled to the outline's extent; they equal x and z here only because both
    // extents are 1.
    ASSERT_EQ(mesh->Uv.size(), 4u);
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_FLOAT_EQ(mesh->Uv[i].x, square[i].x) << i;
        EXPECT_FLOAT_EQ(mesh->Uv[i].y, square[i].z) << i;
    }
    // The fan's winding makes the faces look up (clockwise seen from above): usable as a floor piece.
    ASSERT_EQ(mesh->Normals.size(), 4u);
    for (const auto& n : mesh->Normals)
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    EXPECT_EQ(mesh->GetBounds().Min, Vector3(0, 0, 0));
    EXPECT_EQ(mesh->GetBounds().Max, Vector3(1, 0, 1));
}

TEST(HullMesherTest, ConvexOutlinesGiveAFanAroundThePivotThatCoversTheOutlineOnce) {
    struct Case {
        const char* Name;
        std::vector<Vector2> Points;
        int Pivot;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, 0},
        {"triangle listed from its far corner", {{3, 3}, {1, 0}, {3, 0}}, 1},
        {"square with a tie on x + y: the first wins", {{1, 0}, {0, 1}, {1, 2}, {2, 1}}, 0},
        {"pentagon", RegularPolygon(5, 3.0f, 90.0f), 2},
        {"octagon", RegularPolygon(8, 10.0f, 0.0f), 5},
    };
    for (const Case& c : cases) {
        const std::vector<int> indices = HullMesher::TriangulateHull(c.Points);
        const size_t n = c.Points.size();
        // A fan over n corners has n - 2 triangles, so the octagon needs 6 triangles and 18
        // indices. The assert also keeps the loop below from reading past an incomplete triple.
        ASSERT_EQ(indices.size(), (n - 2) * 3) << c.Name;
        std::set<int> used;
        float area = 0.0f;
        for (size_t t = 0; t < indices.size(); t += 3) {
            EXPECT_EQ(indices[t], c.Pivot) << c.Name << " triangle " << t / 3;
            for (int k = 0; k < 3; ++k) {
                // These stop the test before a bad index is used to read c.Points for the area.
                ASSERT_GE(indices[t + k], 0) << c.Name;
                ASSERT_LT(indices[t + k], static_cast<int>(n)) << c.Name;
                used.insert(indices[t + k]);
            }
            area += TriangleArea(c.Points[indices[t]], c.Points[indices[t + 1]], c.Points[indices[t + 2]]);
        }
        EXPECT_EQ(used.size(), n) << c.Name << ": every corner is used";
        EXPECT_NEAR(area, PolygonArea(c.Points), 1e-3f) << c.Name << ": no overlap, no hole";
    }
}

TEST(HullMesherTest, FewerThanThreePointsAreHandledWithoutFaces) {
    // Two points come back as the bare pair 0, 1, which is not a triangle; the mesh built from two
    // points must still end up with no faces.
    EXPECT_EQ(HullMesher::TriangulateHull({{0, 0}, {1, 1}}), (std::vector<int>{0, 1}));
    EXPECT_TRUE(HullMesher::TriangulateHull({{4, 2}}).empty());
    EXPECT_TRUE(HullMesher::TriangulateHull({}).empty());

    for (const std::vector<Vector3>& points : {std::vector<Vector3>{}, std::vector<Vector3>{{1, 0, 1}},
                                               std::vector<Vector3>{{0, 0, 0}, {2, 0, 3}}}) {
        auto mesh = HullMesher::BuildPolygon(points);
        ASSERT_TRUE(mesh) << points.size() << " points";
        EXPECT_EQ(mesh->Vertices.size(), points.size());
        EXPECT_EQ(mesh->TriangleCount(), 0u) << points.size() << " points";
        EXPECT_EQ(mesh->Uv.size(), points.size());
        for (const auto& uv : mesh->Uv) {
            EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
        }
    }
}

TEST(HullMesherTest, OutlineFlatAlongOneAxisGetsFiniteUvs) {
    // Three points on a line along x: zero extent in z must not divide by zero.
    auto mesh = HullMesher::BuildPolygon({{0, 0, 5}, {2, 0, 5}, {4, 0, 5}});
    ASSERT_EQ(mesh->Uv.size(), 3u);
    // x runs from 0 to 4, so the last point maps to 4 / 4 = 1 while the flat z axis maps to 0.
    EXPECT_FLOAT_EQ(mesh->Uv[2].x, 1.0f);
    for (const auto& uv : mesh->Uv)
        EXPECT_EQ(uv.y, 0.0f);
}

TEST(HullMesherTest, PositiveAngleToIsTheDirectionInDegreesFromZeroTo360) {
    struct Case {
        Vector2 From, To;
        float Degrees;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0.0f},         {{0, 0}, {0, 1}, 90.0f},  {{0, 0}, {-1, 0}, 180.0f},
        {{0, 0}, {0, -1}, 270.0f},      {{1, 1}, {0, 0}, 225.0f}, {{2, 3}, {3, 4}, 45.0f},
        {{0, 0}, {1, -1e-4f}, 359.99f},
    };
    for (const Case& c : cases) {
        // The result lies in [0, 360). From (1, 1) to (0, 0) the direction is (-1, -1), which
        // atan2 gives as -135 degrees and a full turn lifts to 225. The two range checks are
        // needed because the tolerance alone would accept a slightly negative angle for the 0
        // degree case.
        const float a = HullMesher::PositiveAngleTo(c.From, c.To);
        EXPECT_NEAR(a, c.Degrees, 0.01f) << c.From.x << "," << c.From.y << " -> " << c.To.x << "," << c.To.y;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

TEST(VertexWithIndexTest, IsNeedsTheSamePointAndTheSameIndex) {
    const VertexWithIndex a{{1.0f, 2.0f}, 3};
    EXPECT_TRUE(a.Is(VertexWithIndex{{1.0f, 2.0f}, 3}));
    EXPECT_TRUE(a.Is(VertexWithIndex{{1.0f + 1e-6f, 2.0f}, 3}));  // squared distance 1e-12
    EXPECT_FALSE(a.Is(VertexWithIndex{{1.0f, 2.0f}, 4}));
    // An offset of 0.001 is a squared distance of 1e-6 and already counts as another point, so the
    // tolerance lies between 1e-12 and 1e-6.
    EXPECT_FALSE(a.Is(VertexWithIndex{{1.001f, 2.0f}, 3}));
}

}  // namespace
