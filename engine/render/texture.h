#pragma once
// CPU-side RGBA8 image. Backends upload it on first use and again whenever Version changes.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    std::string Name;
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;  // Width * Height * 4 bytes, first row at the top
    uint64_t Version = 1;       // bump after changing the pixels
    bool Filtered = true;       // linear filtering (false: nearest)
};

}  // namespace engine
