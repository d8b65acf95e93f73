#pragma once
// Key-value preferences: a flat map from key to one int, float or string. In memory when no file is
// given; otherwise loaded from one JSON file and written back by Save() atomically, keeping the previous
// version beside it. A damaged file is reported with its path and the previous version (or an empty
// store) is used instead; the damaged file is kept aside, never overwritten blindly.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    Prefs() = default;
    explicit Prefs(std::filesystem::path file);

    bool HasKey(const std::string& key) const { return m_values.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // A missing key, or one holding another type, reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Writes the store to its file (no-op in memory). False, with a logged reason, when it fails.
    bool Save();
    bool IsDirty() const { return m_dirty; }
    const std::filesystem::path& FilePath() const { return m_file; }
    const std::map<std::string, Value>& Values() const { return m_values; }

private:
    void Load();

    std::filesystem::path m_file;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
};

}  // namespace engine
