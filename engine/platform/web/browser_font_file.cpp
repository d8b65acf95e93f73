// The page's font: the one face the game draws with is packed into the page's file system at link time
// (there is no fontconfig in a browser), so the lookup is a check that the packed file is the face asked for.
#include <filesystem>

#include "engine/ui/font_file.h"

namespace engine {

std::optional<std::filesystem::path> FindFontFile(const FontRequest& request) {
    const FontRequest packed;
    if (request.Family != packed.Family || request.Style != packed.Style) return std::nullopt;
    const std::filesystem::path file = DERBY_FONT_FILE;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

const std::optional<std::filesystem::path>& UiFontFile() {
    static const std::optional<std::filesystem::path> file = FindFontFile(FontRequest{});
    return file;
}

}  // namespace engine
