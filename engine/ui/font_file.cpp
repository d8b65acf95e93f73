#include "engine/ui/font_file.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace engine {
namespace {

bool SameName(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

// True when any of the pattern's values of `property` (a face has several names, one per language)
// equals `wanted`.
bool HasName(FcPattern* pattern, const char* property, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, property, i, &value) == FcResultMatch; ++i) {
        if (SameName(reinterpret_cast<const char*>(value), wanted)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> FindFontFile(const FontRequest& request) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.Family.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(request.Style.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<std::filesystem::path> found;
    if (match && HasName(match, FC_FAMILY, request.Family) && HasName(match, FC_STYLE, request.Style)) {
        FcChar8* file = nullptr;
        std::error_code error;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::filesystem::is_regular_file(reinterpret_cast<const char*>(file), error)) {
            found = std::filesystem::path(reinterpret_cast<const char*>(file));
        }
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // The game asks once and keeps the answer: fontconfig's caches go again (nothing else in the game
    // uses fontconfig, and a later lookup initialises it anew).
    FcFini();
    return found;
}

const std::optional<std::filesystem::path>& UiFontFile() {
    static const std::optional<std::filesystem::path> file = FindFontFile(FontRequest{});
    return file;
}

}  // namespace engine
