#pragma once
// Named resources from the content directory: <content>/resources/<name>[.json|.txt] and data assets
// under <content>/data/. A missing resource gives nothing (no exception, no log; callers report it). A name
// that would leave its folder (absolute, or with a ".." part) is refused with a logged error.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Resources {
public:
    Resources() = default;
    explicit Resources(std::filesystem::path contentDir) : m_contentDir(std::move(contentDir)) {}

    const std::filesystem::path& ContentDir() const { return m_contentDir; }
    // Text of resources/<name>, <name>.txt or <name>.json, in that order.
    std::optional<std::string> LoadText(const std::string& name) const;
    // Parsed JSON of resources/<name>.json (or <name>); nothing when missing or malformed (the latter is
    // logged).
    std::optional<nlohmann::json> LoadJson(const std::string& name) const;
    // Parsed JSON of data/<file> (a path relative to the data folder, with its extension).
    std::optional<nlohmann::json> LoadData(const std::string& file) const;
    // Resource text registered in memory (tests, generated content) shadows the files.
    void AddText(const std::string& name, std::string text);

    // Errors the loaders found inside content files (a bad value, an unknown reference, a missing or
    // unreadable file), each "<file>: <field>: <problem>". The executable refuses to play with any: a
    // round on broken content would mean nothing.
    void ReportContentError(const std::string& message) const { m_contentErrors.push_back(message); }
    const std::vector<std::string>& ContentErrors() const { return m_contentErrors; }

private:
    std::optional<std::string> ReadFile(const std::filesystem::path& path) const;
    std::filesystem::path m_contentDir;
    std::vector<std::pair<std::string, std::string>> m_overrides;
    mutable std::vector<std::string> m_contentErrors;
};

}  // namespace engine
