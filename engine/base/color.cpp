/*
 * Blends colours and converts them to and from hex text, scaling each channel between a 0..1 float
 * and a 0..255 byte.
 */
#include "engine/base/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Digits are parsed into local values first, so out keeps its old contents on every failure.
bool Color::FromHex(const std::string& text, Color& out) {
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Six digits fill three slots and leave alpha at 255: "#FF8000" gives 255, 128, 0, 255, so
    // alpha ends at 1.0.
    unsigned values[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = hex[i * 2 + k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        values[i] = v;
    }
    out = {values[0] / 255.0f, values[1] / 255.0f, values[2] / 255.0f, values[3] / 255.0f};
    return true;
}

std::string Color::ToHex() const {
    // Clamping holds each channel to two digits. Rounding to nearest lets bytes read by FromHex
    // come back unchanged; 0.5 gives 127.5, rounded to 128, printed as 80.
    auto byte = [](float v) {
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", byte(r), byte(g), byte(b));
    return buffer;
}

}  // namespace engine
