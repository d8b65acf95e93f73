#include "core/save_manager.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "core/utils/saturating.h"
#include "engine/base/log.h"
#include "engine/storage/prefs.h"

namespace Vosk::Core {

engine::Prefs& SaveManager::Prefs() const {
    return engine::World::Current()->GetPrefs();
}

namespace {

void Store(engine::Prefs& prefs, const std::string& key, int value) {
    prefs.SetInt(key, value);
}
void Store(engine::Prefs& prefs, const std::string& key, float value) {
    prefs.SetFloat(key, value);
}
void Store(engine::Prefs& prefs, const std::string& key, const std::string& value) {
    prefs.SetString(key, value);
}

// The value stored under `key` as a T; nothing when the key is absent. An entry of another type is a
// damaged entry, not a value: it is repaired from the previous save when that holds a T under the key,
// else set to `fallback`, written back (so the warning naming the key comes once) and returned.
template <typename T>
std::optional<T> ReadTyped(engine::Prefs& prefs, const std::string& key, const T& fallback) {
    auto it = prefs.Values().find(key);
    if (it == prefs.Values().end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    T repaired = fallback;
    std::string source = "the default";
    if (const engine::Prefs::Value* previous = prefs.PreviousValue(key)) {
        if (const T* value = std::get_if<T>(previous)) {
            repaired = *value;
            source = "its value in the previous save";
        }
    }
    engine::Log::Warning("[SaveManager] The saved entry '" + key + "' has the wrong type; using " + source);
    Store(prefs, key, repaired);
    return repaired;
}

// A version text fit for a file name: letters, digits, '.', '-' and '_' kept, anything else '_'.
std::string FileNameSafe(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 64)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? std::string("none") : out;
}

}  // namespace

int SaveManager::GetInt(const std::string& id, int defaultValue) {
    if (std::optional<int> stored = ReadTyped(Prefs(), id, defaultValue)) return *stored;
    Prefs().SetInt(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetInt(const std::string& id, int value) {
    Prefs().SetInt(id, value);
}

float SaveManager::GetFloat(const std::string& id, float defaultValue) {
    if (std::optional<float> stored = ReadTyped(Prefs(), id, defaultValue)) return *stored;
    Prefs().SetFloat(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetFloat(const std::string& id, float value) {
    Prefs().SetFloat(id, value);
}

std::string SaveManager::GetString(const std::string& id, const std::string& defaultValue) {
    if (std::optional<std::string> stored = ReadTyped(Prefs(), id, defaultValue)) return *stored;
    Prefs().SetString(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetString(const std::string& id, const std::string& value) {
    Prefs().SetString(id, value);
}

bool SaveManager::GetBool(const std::string& id, bool defaultValue) {
    if (std::optional<int> stored = ReadTyped(Prefs(), id, defaultValue ? 1 : 0)) return *stored == 1;
    Prefs().SetInt(id, defaultValue ? 1 : 0);
    return defaultValue;
}

void SaveManager::SetBool(const std::string& id, bool value) {
    Prefs().SetInt(id, value ? 1 : 0);
}
bool SaveManager::HasKey(const std::string& id) const {
    return Prefs().HasKey(id);
}

void SaveManager::ForceSave() {
    if (!Prefs().Save()) engine::Log::Error("[SaveManager] Could not write the save file");
}

int SaveManager::GetLevel() {
    return GetInt("Level", 1);
}
void SaveManager::SetLevel(int level) {
    SetInt("Level", level);
}
void SaveManager::GoToNextLevel() {
    SetLevel(SaturatingAdd(GetLevel(), 1));
}
void SaveManager::GoToPrevLevel() {
    SetLevel(std::max(SaturatingSub(GetLevel(), 1), 1));
}
void SaveManager::ForceLevel(int level) {
    SetLevel(level);
}
int SaveManager::GetLevelTries() {
    return GetInt("LevelTries", 0);
}
void SaveManager::AddLevelTry() {
    SetInt("LevelTries", SaturatingAdd(GetLevelTries(), 1));
}
void SaveManager::ResetLevelTries() {
    SetInt("LevelTries", 0);
}
void SaveManager::CountNewGame() {
    SetInt("GameCount", SaturatingAdd(GetGameCount(), 1));
}
int SaveManager::GetGameCount() {
    return GetInt("GameCount", 0);
}
int SaveManager::GetLastScore() {
    return GetInt("LastScore", 0);
}
void SaveManager::SetLastScore(int lastScore) {
    SetInt("LastScore", lastScore);
}
int SaveManager::GetHighScore() {
    return GetInt("HighScore", 0);
}
void SaveManager::SetHighScore(int highScore) {
    SetInt("HighScore", highScore);
}
std::string SaveManager::GetPlayerName() {
    return GetString("PlayerName", "Player");
}
void SaveManager::SetPlayerName(const std::string& playerName) {
    SetString("PlayerName", playerName);
}
bool SaveManager::GetSoundEnabled() {
    return GetBool("SoundEnabled", true);
}
void SaveManager::SetSoundEnabled(bool enabled) {
    SetBool("SoundEnabled", enabled);
}
bool SaveManager::GetHapticsEnabled() {
    return GetBool("HapticsEnabled", true);
}
void SaveManager::SetHapticsEnabled(bool enabled) {
    SetBool("HapticsEnabled", enabled);
}

void SaveManager::CheckVersion() {
    // Read directly: an absent version reads as empty and writes nothing. A version of the wrong type is a
    // damaged entry like any other (repaired from the previous save, else taken as the current version):
    // damage must never wipe a save.
    engine::Prefs& prefs = Prefs();
    const std::string stored = ReadTyped(prefs, c_versionKey, m_saveVersion).value_or(std::string());
    if (stored == m_saveVersion) return;
    const bool fromDisk = prefs.LoadedFrom() == engine::Prefs::Origin::File ||
                          prefs.LoadedFrom() == engine::Prefs::Origin::Previous;
    if (fromDisk && !prefs.FilePath().empty()) {
        // A save of another layout is kept whole before it is wiped, so that nothing is lost for good.
        const std::string suffix = ".v" + FileNameSafe(stored);
        const auto copy = engine::Prefs::Companion(prefs.FilePath(), suffix.c_str());
        if (!prefs.SaveCopy(copy)) {
            engine::Log::Error("[SaveManager] Save version '" + stored + "' differs from '" + m_saveVersion +
                               "', but the old save cannot be kept as " + copy.string() + ": not wiping");
            return;
        }
        engine::Log::Info("[SaveManager] Save version '" + stored + "' differs from '" + m_saveVersion +
                          "': the old save is kept as " + copy.string() + "; wiping");
    } else {
        engine::Log::Info("[SaveManager] Save version '" + stored + "' differs from '" + m_saveVersion +
                          "': wiping");
    }
    prefs.DeleteAll();
    prefs.SetString(c_versionKey, m_saveVersion);
}

}  // namespace Vosk::Core
