#include "core/save_manager.h"

#include <algorithm>

#include "engine/scene/log.h"
#include "engine/storage/prefs.h"

namespace Vosk::Core {

engine::Prefs& SaveManager::Prefs() const {
    return engine::World::Current()->GetPrefs();
}

int SaveManager::GetInt(const std::string& id, int defaultValue) {
    if (Prefs().HasKey(id)) return Prefs().GetInt(id, defaultValue);
    Prefs().SetInt(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetInt(const std::string& id, int value) {
    Prefs().SetInt(id, value);
}

float SaveManager::GetFloat(const std::string& id, float defaultValue) {
    if (Prefs().HasKey(id)) return Prefs().GetFloat(id, defaultValue);
    Prefs().SetFloat(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetFloat(const std::string& id, float value) {
    Prefs().SetFloat(id, value);
}

std::string SaveManager::GetString(const std::string& id, const std::string& defaultValue) {
    if (Prefs().HasKey(id)) return Prefs().GetString(id, defaultValue);
    Prefs().SetString(id, defaultValue);
    return defaultValue;
}

void SaveManager::SetString(const std::string& id, const std::string& value) {
    Prefs().SetString(id, value);
}

bool SaveManager::GetBool(const std::string& id, bool defaultValue) {
    if (Prefs().HasKey(id)) return Prefs().GetInt(id, 0) == 1;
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
    SetLevel(GetLevel() + 1);
}
void SaveManager::GoToPrevLevel() {
    SetLevel(std::max(GetLevel() - 1, 1));
}
void SaveManager::ForceLevel(int level) {
    SetLevel(level);
}
int SaveManager::GetLevelTries() {
    return GetInt("LevelTries", 0);
}
void SaveManager::AddLevelTry() {
    SetInt("LevelTries", GetLevelTries() + 1);
}
void SaveManager::ResetLevelTries() {
    SetInt("LevelTries", 0);
}
void SaveManager::CountNewGame() {
    SetInt("GameCount", GetGameCount() + 1);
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
    // Read directly: an absent version reads as empty and writes nothing.
    const std::string stored = Prefs().GetString(c_versionKey, "");
    if (stored == m_saveVersion) return;
    engine::Log::Info("[SaveManager] Save version '" + stored + "' differs from '" + m_saveVersion +
                      "': wiping");
    Prefs().DeleteAll();
    Prefs().SetString(c_versionKey, m_saveVersion);
}

}  // namespace Vosk::Core
