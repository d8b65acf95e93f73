/*
 * Loads named text and JSON from below the content directory. A text lookup tries the in-memory
 * overrides first and then the disk; the JSON lookup is built on it, so an override can feed JSON
 * too. Data files bypass the overrides and are read straight from their own folder. Failures come
 * back as an empty optional, and file contents are not cached, so a later load sees a changed
 * file.
 */
#include "engine/storage/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/log.h"

namespace engine {
namespace {

// A resource name is a relative path that stays inside its folder: not empty, no root ("/etc/x" would
// replace the folder when joined), no ".." component, no NUL byte.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    const std::filesystem::path path(name);
    if (path.has_root_path()) return false;
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& path) const {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing; directories
    // are turned away here too.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file inserts no characters and sets failbit on the string stream, but str() still
    // works, so the result is a present, empty string.
    text << in.rdbuf();
    return text.str();
}

void Resources::AddText(const std::string& name, std::string text) {
    // Replacing in place keeps each name unique in the list.
    for (auto& [key, value] : m_overrides) {
        if (key == name) {
            value = std::move(text);
            return;
        }
    }
    m_overrides.emplace_back(name, std::move(text));
}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
    // Overrides are matched by exact name before the path check, so their names need not be valid
    // paths.
    for (const auto& [key, value] : m_overrides) {
        if (key == name) return value;
    }
    if (!IsSafeName(name)) {
        Log::Error("[Resources] Refused resource name '" + name +
                   "': not a path inside the resources folder");
        return std::nullopt;
    }
    const std::filesystem::path dir = m_contentDir / "resources";
    // The first regular file that can be opened wins: "menu" tries menu, menu.txt, then menu.json,
    // while "menu.json" already matches with the empty suffix.
    for (const char* suffix : {"", ".txt", ".json"}) {
        if (auto text = ReadFile(dir / (name + suffix))) return text;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& name) const {
    auto text = LoadText(name);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value, which has to be tested
    // before use.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Resource '" + name + "' is not valid JSON");
        return std::nullopt;
    }
    return json;
}

std::optional<nlohmann::json> Resources::LoadData(const std::string& file) const {
    if (!IsSafeName(file)) {
        Log::Error("[Resources] Refused data file '" + file + "': not a path inside the data folder");
        return std::nullopt;
    }
    const std::filesystem::path path = m_contentDir / "data" / file;
    auto text = ReadFile(path);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error(path.string() + ": not valid JSON");
        return std::nullopt;
    }
    return json;
}

}  // namespace engine
