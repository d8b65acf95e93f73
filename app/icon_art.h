#pragma once
// The game's icon, authored here as a few flat vector shapes (an arena seen from above, two cars
// meeting nose to flank, the spark between them) so that every size, the window's icon and the
// scalable SVG of the desktop theme come from one drawing.
#include <cstdint>
#include <string>
#include <vector>

namespace derby::app {

// size × size RGBA pixels, rows top-down, straight (not premultiplied) alpha; outside the arena's rim
// the picture is transparent. Edges are antialiased with 8 × 8 samples per pixel.
std::vector<uint8_t> DrawIcon(int size);

// The same drawing as an SVG document (256 × 256 view box).
std::string IconSvg();

}  // namespace derby::app
