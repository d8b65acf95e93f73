// Writes the game's icon into a hicolor theme folder: <out>/<N>x<N>/apps/<name>.png for each size given,
// and <out>/scalable/apps/<name>.svg. Run by the build; the drawing itself is app/icon_art.cpp.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stb/stb_image_write.h>

#include "app/icon_art.h"

// Sizes are handled in argument order and the SVG comes last, so a bad size stops the run with the
// earlier PNGs already written. Returns 2 for bad arguments, 1 for a failed write.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: derby_icon OUT_DIR NAME SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text that does not start with a number, so "abc" is refused here too.
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "derby_icon: bad size '%s'\n", argv[i]);
            return 2;
        }
        const std::filesystem::path folder =
            out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / (name + ".png")).string();
        // Rows are packed at four bytes per pixel, so size 48 has a stride of 192.
        if (!stbi_write_png(file.c_str(), size, size, 4, derby::app::DrawIcon(size).data(), size * 4)) {
            std::fprintf(stderr, "derby_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path scalable = out / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    std::ofstream svg(scalable / (name + ".svg"));
    svg << derby::app::IconSvg();
    // Closing flushes buffered text, so the single check below covers a failed open, write or
    // flush.
    svg.close();
    if (!svg) {
        std::fprintf(stderr, "derby_icon: cannot write the SVG\n");
        return 1;
    }
    return 0;
}
