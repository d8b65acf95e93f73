// A car's engine and the game's music through real OpenAL Soft, mixed offline by the loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/platform/openal_backend.h"
#include "engine/storage/resources.h"
#include "fx/sound_manager.h"
#include "vehicles/car_fixture.h"
#include "vehicles/car_sound_engine.h"

namespace {

constexpr int c_rate = 44100;
constexpr float c_frequency = 441.0f;  // 100 samples per period: a 1 s loop holds whole periods

engine::AudioClipPtr Sine(const std::string& name) {
    std::vector<float> samples(c_rate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * engine::Math::Pi * c_frequency * static_cast<float>(i) / c_rate);
    return engine::AudioClip::CreateFloat(name, std::move(samples), c_rate);
}

// Frequency from the rising zero crossings, interpolated between samples.
double MeasureFrequency(const std::vector<float>& s) {
    std::vector<double> crossings;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) crossings.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
    }
    if (crossings.size() < 3) return 0.0;
    return (crossings.size() - 1) / ((crossings.back() - crossings.front()) / c_rate);
}

double Rms(const std::vector<float>& s) {
    const double sum = std::accumulate(s.begin(), s.end(), 0.0, [](double a, float v) { return a + v * v; });
    return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

class CarEngineOpenALTest : public derby::test::CarTest {
protected:
    CarEngineOpenALTest() {
        auto backend =
            std::make_unique<engine::OpenALBackend>(engine::OpenALBackendOptions{true, c_rate, ""});
        m_al = backend.get();
        World().GetSystem<engine::AudioSystem>().SetBackend(std::move(backend));
        // The player's car, alone, its engine loops replaced by a pure tone so that pitch is measurable.
        m_car = SpawnCar("car_rally", {0, 0, 0});
        m_car->SetPlayer(true);
        m_sound = m_car->GetSoundEngine();
        m_sound->m_soundProfile.EngineOff = Sine("idle-tone");
        m_sound->m_soundProfile.EngineOn = Sine("drive-tone");
        m_sound->SetPlayerCar(m_car);
        m_sound->SetEligibility(true);
    }
    // Lets the engine speed settle for `seconds`, then mixes `seconds` of output after a short ramp.
    std::vector<float> SettleThenRender(float settle, float seconds) {
        StepSeconds(settle);
        m_al->RenderMono(c_rate / 50);
        return m_al->RenderMono(static_cast<int>(seconds * c_rate));
    }
    engine::OpenALBackend* m_al;
    Car* m_car;
    CarSoundEngine* m_sound;
};

TEST_F(CarEngineOpenALTest, EnginePitchFollowsTheCarsSpeed) {
    const auto& range = m_sound->m_soundProfile.EnginePitchRange;
    auto pitchAt = [&](float engineSpeed) { return range.min + (range.max - range.min) * engineSpeed; };
    // At rest the engine idles at the bottom of the range; at full throttle it reaches the top.
    struct Case {
        float speed;
        double frequency;
    };
    for (Case c : {Case{0.0f, c_frequency * pitchAt(0.0f)}, Case{1.0f, c_frequency * pitchAt(1.0f)}}) {
        SCOPED_TRACE(c.speed);
        m_car->SetSpeed(c.speed);
        EXPECT_NEAR(MeasureFrequency(SettleThenRender(1.0f, 0.5f)), c.frequency, c.frequency * 0.005);
    }
    // At half throttle the engine speed hunts around 0.5 (rising by the acceleration rate, falling by
    // the faster deceleration rate, one frame each): the note lies within that band.
    m_car->SetSpeed(0.5f);
    const double half = MeasureFrequency(SettleThenRender(1.0f, 0.5f));
    const float dt = 1.0f / 60.0f;
    EXPECT_GT(half, c_frequency * pitchAt(0.5f - m_sound->m_soundProfile.DecelelarationPerSecond * dt));
    EXPECT_LT(half, c_frequency * pitchAt(0.5f + m_sound->m_soundProfile.AccelerationPerSecond * dt));
}

TEST_F(CarEngineOpenALTest, MasterVolumeZeroSilencesEngineAndMusic) {
    auto* sounds = World().CreateGameObject("SoundManager")->AddComponent<Vosk::Sound::SoundManager>();
    sounds->m_soundList = Vosk::Sound::SharedSoundBank(World()).LoadSoundList(World().GetResources());
    m_car->SetSpeed(1.0f);
    StepFrame();
    ASSERT_NE(sounds->PlaySound("game-loop"), nullptr);
    const double both = Rms(SettleThenRender(0.2f, 0.2f));
    ASSERT_GT(both, 0.02);

    engine::AudioListener::SetVolume(0.0f);
    EXPECT_LT(Rms(SettleThenRender(0.1f, 0.2f)), 1e-6);
    EXPECT_TRUE(m_sound->GetEngineSource()->IsPlaying());  // silenced, not stopped

    engine::AudioListener::SetVolume(1.0f);
    EXPECT_NEAR(Rms(SettleThenRender(0.1f, 0.2f)) / both, 1.0, 0.1);
}

}  // namespace
