// The icon drawing: one picture at every size, transparent outside the arena's rim.
#include <gtest/gtest.h>

#include <cmath>

#include "app/icon_art.h"

namespace {

struct Rgba {
    int R, G, B, A;
};

Rgba At(const std::vector<uint8_t>& pixels, int size, double u, double v) {
    const int x = std::min(size - 1, static_cast<int>(u * size)),
              y = std::min(size - 1, static_cast<int>(v * size));
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(IconArt, EverySizeShowsTheSamePictureWithATransparentOutside) {
    // From 32 pixels up each sampled point lies well inside its shape (16 blurs the thin wall).
    for (int size : {32, 64, 256}) {
        const std::vector<uint8_t> pixels = derby::app::DrawIcon(size);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size) * size * 4);
        EXPECT_EQ(At(pixels, size, 0.0, 0.0).A, 0) << size << ": the corner is outside the rim";
        const int edge = At(pixels, size, 0.5, 0.02).A;
        EXPECT_TRUE(edge > 0 && edge < 255) << size << ": the rim's top edge is antialiased, alpha " << edge;
        const Rgba wall = At(pixels, size, 0.5, 0.05), sand = At(pixels, size, 0.5, 0.14);
        EXPECT_EQ(wall.A, 255) << size;
        EXPECT_EQ(sand.A, 255) << size;
        EXPECT_GT(sand.R, wall.R + 80) << size << ": the sand is lighter than the wall";
        const Rgba red = At(pixels, size, 0.38, 0.60), blue = At(pixels, size, 0.72, 0.42);
        EXPECT_GT(red.R, red.B + 100) << size << ": the red car";
        EXPECT_GT(blue.B, blue.R + 100) << size << ": the blue car";
    }
}

}  // namespace
