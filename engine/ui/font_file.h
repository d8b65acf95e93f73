#pragma once
// Where the UI font lives on this system. The game draws every text in one face; it is found through
// fontconfig (so a packaged game follows the distribution's font layout) rather than a path fixed at
// build time.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct FontRequest {
    std::string Family = "DejaVu Sans";
    std::string Style = "Bold";
    // The face as a person reads it in an error.
    std::string Describe() const { return "'" + Family + " " + Style + "'"; }
};

// The file of exactly the requested face (family and style as asked; fontconfig's nearest substitute
// is refused, because another face would change every text's width), or nothing.
std::optional<std::filesystem::path> FindFontFile(const FontRequest& request);

// The UI's face, looked up once per process and then remembered (thread-safe).
const std::optional<std::filesystem::path>& UiFontFile();

}  // namespace engine
