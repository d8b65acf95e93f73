#pragma once
// Key-value preferences: a flat map from key to one int, float or string. In memory when no file is
// given; otherwise loaded from one JSON file and written back by Save() atomically, keeping the previous
// version beside it. A damaged file is reported with its path and the previous version (or an empty
// store) is used instead; the damaged file is kept aside, never overwritten blindly.
//
// On disk (prefs.json):
//   {"format": "derby-prefs", "version": 1,
//    "values": {"Coins": {"int": 120}, "Volume": {"float": 0.5}, "Name": {"string": "Ann"}}}
// Each value is an object with one member named after its type, so 2.0f comes back as a float and 2 as
// an int. Non-finite floats are written as the strings "nan", "inf", "-inf"; a string that is not valid
// UTF-8 is written as {"bytes": "<hex>"} and read back as the same string.
//
// Save(): <file>.tmp is created afresh (exclusively, never through a link) and fsynced, the current <file> is
// hard-linked (or, where links are not supported, renamed) to <file>.prev, <file>.tmp is renamed over <file>,
// and the folder is fsynced. At every instant either <file> or <file>.prev holds a complete store. A save
// holds an exclusive lock on <file>.lock, so two running copies of the game take turns. A key that is not
// valid UTF-8 cannot be a JSON key: it is left out (the rest is saved) and Save() reports the failure.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    // Where the values of the last load came from.
    enum class Origin { Memory, Empty, File, Previous };

    Prefs() = default;
    // Loads `file` (or its previous version, see above); a missing file gives an empty store.
    explicit Prefs(std::filesystem::path file);
    // A file-backed store with unsaved changes saves them here, so that quitting never drops a change.
    ~Prefs();
    Prefs(const Prefs&) = default;
    Prefs& operator=(const Prefs&) = default;

    static constexpr const char* c_previousSuffix = ".prev";
    static constexpr const char* c_temporarySuffix = ".tmp";
    static constexpr const char* c_damagedSuffix = ".damaged";
    static constexpr const char* c_lockSuffix = ".lock";
    // A save file is read only when it is a regular file of at most this size; anything else (a FIFO, a
    // device, a huge file) counts as damaged and is moved aside unread.
    static constexpr size_t c_maxFileBytes = 4u << 20;
    // Damaged copies kept beside the file (<file>.damaged, <file>.damaged.N, the newest ones).
    static constexpr size_t c_keptDamagedCopies = 5;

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
    // Called after each Save() that wrote the file (the browser copies the data folder to IndexedDB).
    void SetAfterSave(std::function<void()> hook) { m_afterSave = std::move(hook); }
    const std::filesystem::path& FilePath() const { return m_file; }
    const std::map<std::string, Value>& Values() const { return m_values; }
    Origin LoadedFrom() const { return m_origin; }
    // The value `key` had in the previous version (<file>.prev) when the main file was the one loaded;
    // null when there is none, or when the values came from the previous version already.
    const Value* PreviousValue(const std::string& key) const;
    // Writes the current values to `target` (atomically, never following a link there); false, logged,
    // when it fails. Used to keep a copy before the store is wiped.
    bool SaveCopy(const std::filesystem::path& target) const;
    // The path of `file` with `suffix` appended to its name (the .prev/.tmp/.damaged companions).
    static std::filesystem::path Companion(const std::filesystem::path& file, const char* suffix);

private:
    void Load();

    std::filesystem::path m_file;
    Origin m_origin = Origin::Memory;
    std::map<std::string, Value> m_values;
    std::map<std::string, Value> m_previousValues;
    bool m_dirty = false;
    std::function<void()> m_afterSave;
    bool m_mainNeedsMoveAside = false;  // a damaged file that could not be renamed away at load
};

}  // namespace engine
