// The sounds the bonus effects ask of their car's sound engine (null audio device, real sound list).
#include <gtest/gtest.h>

#include "bonus_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/storage/resources.h"
#include "fx/sound_manager.h"
#include "vehicles/car_sound_engine.h"

namespace derby::test {
namespace {

// Takes four bonuses in turn, each on its own car, and checks that the sounds listed for it go
// from silent to playing in the shared sound manager. The fixture creates that manager and loads
// its sound list, and Playing scans the audio sources of one id. All cases run in one world, so
// each ends its effect and stops its sounds before the next begins.
class BonusSoundTest : public BonusTest {
protected:
    BonusSoundTest() {
        m_sounds = World().CreateGameObject("SoundManager")->AddComponent<Vosk::Sound::SoundManager>();
        m_sounds->m_soundList = Vosk::Sound::SharedSoundBank(World()).LoadSoundList(World().GetResources());
    }
    bool Playing(const char* id) const {
        for (engine::AudioSource* s : m_sounds->GetSourcesObject(id)->GetComponents<engine::AudioSource>())
            if (s->IsPlaying()) return true;
        return false;
    }
    Vosk::Sound::SoundManager* m_sounds = nullptr;
};

TEST_F(BonusSoundTest, EachEffectPlaysItsSoundOnThePlayersCar) {
    struct Case {
        const char* bonus;
        std::vector<const char*> sounds;
    };
    const Case cases[] = {
        {"bonus_heal", {"repair"}},
        {"bonus_size", {"bassdrop"}},
        {"bonus_gun", {"reload", "bullet"}},
        {"bonus_ball", {"chains"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        // n puts the cars 20 units apart along x: -30, -10, 10 and 30.
        Car* car = SpawnCombatCar(c.bonus, engine::Vector3(-30.0f + 20.0f * n++, 0, -40), true);
        StepFrame();
        car->GetSoundEngine()->SetPlayerCar(car);
        car->StartGame();
        // Silence comes first, or a sound already running would satisfy the check after the bonus
        // is taken.
        for (const char* id : c.sounds)
            ASSERT_FALSE(Playing(id)) << id;
        m_bonuses->TakeBonus(car, c.bonus);
        StepFrame();  // the first shot of the guns falls in this frame
        for (const char* id : c.sounds)
            EXPECT_TRUE(Playing(id)) << id;
        if (BonusEffect* effect = BonusEffect::ActiveOn(car)) effect->Complete();
        for (const char* id : c.sounds)
            m_sounds->StopSound(id);
    }
}

}  // namespace
}  // namespace derby::test
