#pragma once
// The one place through which the game keeps anything between launches: a thin layer over the engine's
// preferences with reads that write their default back, booleans as ints, named accessors and a save
// version that wipes everything when it changes.
#include <string>

#include "core/singleton_mb.h"

namespace engine {
class Prefs;
}

namespace Vosk::Core {

class SaveManager : public engine::ComponentOf<SaveManager, SingletonMB<SaveManager>> {
public:
    // Composite key prefixes: the prefix immediately followed by an id, no separator.
    static constexpr const char* c_currencyPrefix = "Currency";    // + currency id ("coin", "exp")
    static constexpr const char* c_itemStatePrefix = "ItemState";  // + item id
    static constexpr const char* c_speedPrefix = "speed_";         // + car id
    static constexpr const char* c_steerPrefix = "steer_";         // + car id
    static constexpr const char* c_strengthPrefix = "strength_";   // + car id
    static constexpr const char* c_carColorKey = "car_color";
    static constexpr const char* c_versionKey = "v";

    std::string m_saveVersion = "1.0";

    int GetInt(const std::string& id, int defaultValue);
    void SetInt(const std::string& id, int value);
    float GetFloat(const std::string& id, float defaultValue);
    void SetFloat(const std::string& id, float value);
    std::string GetString(const std::string& id, const std::string& defaultValue);
    void SetString(const std::string& id, const std::string& value);
    // True exactly when the stored int is 1; an absent key gets the default written as 1 or 0.
    bool GetBool(const std::string& id, bool defaultValue);
    void SetBool(const std::string& id, bool value);
    bool HasKey(const std::string& id) const;
    // Flushes the preferences to storage now.
    void ForceSave();

    int GetLevel();
    void GoToNextLevel();
    void GoToPrevLevel();
    void ForceLevel(int level);
    int GetLevelTries();
    void AddLevelTry();
    void ResetLevelTries();
    void CountNewGame();
    int GetGameCount();
    int GetLastScore();
    void SetLastScore(int lastScore);
    int GetHighScore();
    void SetHighScore(int highScore);
    std::string GetPlayerName();
    void SetPlayerName(const std::string& playerName);
    bool GetSoundEnabled();
    void SetSoundEnabled(bool enabled);
    bool GetHapticsEnabled();
    void SetHapticsEnabled(bool enabled);

    // Compares the stored version with m_saveVersion and wipes the store on a mismatch.
    void CheckVersion();

protected:
    void Start() override { CheckVersion(); }

private:
    engine::Prefs& Prefs() const;
    void SetLevel(int level);
};

}  // namespace Vosk::Core
