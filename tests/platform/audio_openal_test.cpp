// Real OpenAL Soft, mixed offline through the loopback device, measured sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/platform/openal_backend.h"
#include "support/test_world.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;

constexpr int c_rate = 44100;
constexpr float c_frequency = 441.0f;  // 100 samples per period: a 1 s clip holds whole periods

// The length is cut to whole samples: 0.1 s gives 4410. With the 1 s default the clip ends on a
// complete period, so a looped voice wraps without a jump that would disturb the frequency
// measurement.
AudioClipPtr Sine(float seconds = 1.0f, float amplitude = 0.5f) {
    std::vector<float> samples(static_cast<size_t>(seconds * c_rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            amplitude * std::sin(2.0f * engine::Math::Pi * c_frequency * static_cast<float>(i) / c_rate);
    return AudioClip::CreateFloat("sine", std::move(samples), c_rate);
}

// Frequency from the rising zero crossings, interpolated between samples.
double MeasureFrequency(const std::vector<float>& s, int rate) {
    std::vector<double> crossings;
    // Strict below zero on one side and at-or-above on the other counts a sample of exactly zero
    // once, and keeps the divisor nonzero. For s[i-1] = -0.01 and s[i] = 0.03 the fraction is
    // -0.01 / -0.04 = 0.25, so the crossing lies a quarter of the way between the two samples.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) crossings.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
    }
    // Silence or a very short mix yields 0, which fails the frequency checks instead of dividing
    // by a zero span.
    if (crossings.size() < 3) return 0.0;
    // N crossings enclose N - 1 periods: 5 crossings spanning 400 samples at 44100 Hz give 4 /
    // (400 / 44100) = 441 Hz.
    return (crossings.size() - 1) / ((crossings.back() - crossings.front()) / rate);
}

double Rms(const std::vector<float>& s) {
    // The 0.0 start value makes the running sum a double, so many small squares add up without
    // float rounding loss. A full sine of amplitude 0.5 comes out near 0.354.
    const double sum = std::accumulate(s.begin(), s.end(), 0.0, [](double a, float v) { return a + v * v; });
    return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

class OpenALLoopbackTest : public derby::test::WorldTest {
protected:
    OpenALLoopbackTest() {
        auto backend =
            std::make_unique<engine::OpenALBackend>(engine::OpenALBackendOptions{true, c_rate, ""});
        // Taken before the move, because the audio system owns the backend afterwards; m_al only
        // observes it.
        m_al = backend.get();
        World().GetSystem<engine::AudioSystem>().SetBackend(std::move(backend));
    }
    AudioSource* MakeSource(AudioClipPtr clip, bool loop = true) {
        auto* source = World().CreateGameObject("speaker")->AddComponent<AudioSource>();
        // Nothing may sound before the test calls Play itself, otherwise voice counts and clip
        // positions would be off.
        source->SetPlayOnAwake(false);
        source->SetClip(std::move(clip));
        source->SetLoop(loop);
        return source;
    }
    // Syncs one frame, lets gain and pitch ramps settle, then mixes `seconds` of output.
    std::vector<float> FrameThenRender(float seconds) {
        // The step has to come first so that changes made on the source reach the backend before
        // mixing. The 882 samples dropped next still use up clip time, so a call consumes 0.02 s
        // more than it returns.
        StepFrame();
        m_al->RenderMono(c_rate / 50);
        return m_al->RenderMono(static_cast<int>(seconds * c_rate));
    }
    engine::OpenALBackend* m_al;
};

TEST_F(OpenALLoopbackTest, PitchScalesTheMeasuredFrequency) {
    ASSERT_EQ(m_al->SampleRate(), c_rate);
    AudioSource* source = MakeSource(Sine());
    source->Play();
    for (float pitch : {1.0f, 0.5f, 1.5f, 2.0f, 0.75f}) {  // changed live on the one playing voice
        SCOPED_TRACE(pitch);
        source->SetPitch(pitch);
        const auto mix = FrameThenRender(0.5f);
        EXPECT_NEAR(MeasureFrequency(mix, c_rate), c_frequency * pitch, c_frequency * pitch * 0.005);
    }
    // Still one voice after five pitches: the changes acted on the playing voice rather than
    // starting new ones.
    EXPECT_EQ(m_al->ActiveVoiceCount(), 1u);
}

TEST_F(OpenALLoopbackTest, VolumeMasterVolumeAndStopShapeTheOutput) {
    AudioSource* source = MakeSource(Sine());
    source->Play();
    // Later levels are compared as ratios to this one, so the checks do not depend on the absolute
    // gain of the mix.
    const double full = Rms(FrameThenRender(0.2f));
    ASSERT_GT(full, 0.05);

    source->SetVolume(0.5f);
    EXPECT_NEAR(Rms(FrameThenRender(0.2f)) / full, 0.5, 0.02);

    // The source returns to full volume first, so the next levels reflect the master volume alone.
    source->SetVolume(1.0f);
    engine::AudioListener::SetVolume(0.0f);
    EXPECT_LT(Rms(FrameThenRender(0.2f)), 1e-6);

    engine::AudioListener::SetVolume(0.25f);
    EXPECT_NEAR(Rms(FrameThenRender(0.2f)) / full, 0.25, 0.02);

    // With the master volume back at full, the silence below can only come from Stop.
    engine::AudioListener::SetVolume(1.0f);
    source->Stop();
    EXPECT_LT(Rms(FrameThenRender(0.2f)), 1e-6);
    EXPECT_EQ(m_al->ActiveVoiceCount(), 0u);
}

TEST_F(OpenALLoopbackTest, OneShotEndsAndVoicesShareOneBufferPerClip) {
    AudioClipPtr clip = Sine(0.1f);
    AudioSource* a = MakeSource(clip, false);
    AudioSource* b = MakeSource(clip, false);
    a->Play();
    b->Play();
    const double both = Rms(FrameThenRender(0.05f));
    EXPECT_GT(both, 0.05);
    EXPECT_EQ(m_al->ActiveVoiceCount(), 2u);
    EXPECT_EQ(m_al->CachedBufferCount(), 1u);
    // 0.07 s have been mixed; past the end of the 0.1 s clip the device falls silent by itself.
    m_al->RenderMono(c_rate / 25);
    // 0.11 s are mixed by now and no frame was stepped in between, so the silence comes from the
    // device reaching the end of the clip, not from the engine stopping it.
    EXPECT_LT(Rms(m_al->RenderMono(c_rate / 10)), 1e-6);
    StepFrames(10);  // 1/6 s of real time: the engine's one-shots have stopped as well
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(m_al->ActiveVoiceCount(), 0u);

    // Once the clip is gone and nobody plays it, its buffer is released.
    a->SetClip(nullptr);
    b->SetClip(nullptr);
    // The test's own reference counts too: the clip goes away only after both sources and this
    // pointer let go, and the release shows after the next frame.
    clip.reset();
    StepFrame();
    EXPECT_EQ(m_al->CachedBufferCount(), 0u);
}

TEST_F(OpenALLoopbackTest, PausedVoiceIsSilentAndResumes) {
    AudioSource* source = MakeSource(Sine());
    source->Play();
    FrameThenRender(0.1f);
    source->Pause();
    EXPECT_LT(Rms(FrameThenRender(0.1f)), 1e-6);
    source->UnPause();
    EXPECT_NEAR(MeasureFrequency(FrameThenRender(0.2f), c_rate), c_frequency, 2.0);
}

TEST(OpenALFallbackTest, MissingDeviceFallsBackToSilenceAndSaysSoOnce) {
    // Capturing starts before the backend exists so that a warning from its construction or from
    // SetBackend is counted.
    engine::LogCapture log;
    engine::World world;
    auto backend = std::make_unique<engine::OpenALBackend>(
        engine::OpenALBackendOptions{false, 44100, "Derby: no such sound device"});
    engine::OpenALBackend* al = backend.get();
    world.GetSystem<engine::AudioSystem>().SetBackend(std::move(backend));
    EXPECT_TRUE(al->IsSilentFallback());
    EXPECT_FALSE(al->HasDevice());
    EXPECT_EQ(al->Name(), "openal:silent");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No sound device could be opened"));

    auto* source = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
    source->SetClip(Sine(0.2f));
    source->Play();
    world.Step(1.0f / 60.0f);
    // Voices are still tracked without a device, while mixing returns no samples at all.
    EXPECT_EQ(al->ActiveVoiceCount(), 1u);
    EXPECT_TRUE(al->RenderMono(100).empty());
    // Frames alone carry the 0.2 s clip past its end, since nothing is being mixed here.
    world.StepSeconds(0.5f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(al->ActiveVoiceCount(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace

namespace {

TEST(OpenALFallbackTest, DefaultDeviceAlwaysStarts) {
    engine::LogCapture log;
    engine::OpenALBackend al;
    // Holds on machines with and without sound hardware: either outcome passes, with at most one
    // warning and no error.
    EXPECT_TRUE(al.HasDevice() || al.IsSilentFallback()) << al.Name();
    EXPECT_GT(al.SampleRate(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_LE(log.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace

namespace {

// A spatial source to the listener's right (engine space: X right, Z forward) is heard louder on the
// right channel, and quieter with distance (inverse distance from MinDistance).
TEST(OpenALSpatialTest, SourcesArePannedAndAttenuatedFromTheListener) {
    engine::LogCapture log;
    engine::World world;
    auto backend =
        std::make_unique<engine::OpenALBackend>(engine::OpenALBackendOptions{true, c_rate, "", true});
    engine::OpenALBackend* al = backend.get();
    world.GetSystem<engine::AudioSystem>().SetBackend(std::move(backend));
    // Fatal on mismatch, because measure below splits the mix into left and right pairs.
    ASSERT_EQ(al->RenderChannels(), 2);
    auto* ears = world.CreateGameObject("ears");
    ears->AddComponent<engine::AudioListener>();
    auto* speaker = world.CreateGameObject("speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->SetClip(Sine());
    source->SetLoop(true);
    source->SetSpatial(true);
    source->SetMinDistance(1.0f);
    source->SetMaxDistance(1000.0f);
    source->Play();

    auto measure = [&](engine::Vector3 at) {
        speaker->GetTransform()->SetPosition(at);
        // The step passes the new position on; the first block mixed after it is dropped so that
        // the move's transition stays out of the measurement.
        world.Step(1.0f / 60.0f);
        al->Render(c_rate / 20);
        const auto mix = al->Render(c_rate / 5);
        std::vector<float> left, right;
        for (size_t i = 0; i + 1 < mix.size(); i += 2) {
            left.push_back(mix[i]);
            right.push_back(mix[i + 1]);
        }
        return std::pair{Rms(left), Rms(right)};
    };
    const auto [nearLeft, nearRight] = measure({2, 0, 0});
    EXPECT_GT(nearRight, 2.0 * nearLeft);
    const auto [frontLeft, frontRight] = measure({0, 0, 2});
    EXPECT_NEAR(frontLeft / frontRight, 1.0, 0.05);
    const auto [farLeft, farRight] = measure({0, 0, 20});
    // The direction is the same as at distance 2, so panning cancels out and the gains 1/20 and
    // 1/2 leave a ratio of 0.1.
    EXPECT_NEAR((farLeft + farRight) / (frontLeft + frontRight), 2.0 / 20.0, 0.02);
    // Turning the listener to face +X puts the source at (0, 0, 20) on its left.
    ears->GetTransform()->SetRotation(glm::angleAxis(engine::Math::Pi / 2, engine::Math::Up));
    const auto [turnedLeft, turnedRight] = measure({0, 0, 2});
    EXPECT_GT(turnedLeft, 2.0 * turnedRight);
}

}  // namespace

namespace {

// The playback clock belongs to the engine: the same frames give the same voices with or without a
// device (what the sound manager's voice limits rely on in headless runs).
std::vector<size_t> VoiceCountsPerFrame(std::unique_ptr<engine::AudioBackend> backend) {
    engine::LogCapture quiet;
    engine::World world;
    engine::AudioBackend* raw = backend.get();
    world.GetSystem<engine::AudioSystem>().SetBackend(std::move(backend));
    std::vector<AudioSource*> sources;
    // At these pitches the clips last 0.1, 0.125 and 0.8 s, so voices end on different frames and
    // all are done within the 60 frames (1 s).
    const float lengths[] = {0.1f, 0.25f, 0.4f};
    const float pitches[] = {1.0f, 2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        auto* s = world.CreateGameObject("voice")->AddComponent<AudioSource>();
        s->SetClip(Sine(lengths[i]));
        s->SetPitch(pitches[i]);
        s->Play();
        sources.push_back(s);
    }
    std::vector<size_t> counts;
    for (int frame = 0; frame < 60; ++frame) {
        // The first voice ended around frame 6, so this also covers a voice starting again while
        // another still plays.
        if (frame == 20) sources[0]->Play();
        world.Step(1.0f / 60.0f);
        counts.push_back(raw->ActiveVoiceCount());
        EXPECT_EQ(raw->ActiveVoiceCount(), world.GetSystem<engine::AudioSystem>().PlayingCount());
    }
    return counts;
}

TEST(AudioBackendParityTest, NullAndOpenALBackendsAgreeOnVoicesFrameByFrame) {
    const auto silent = VoiceCountsPerFrame(std::make_unique<engine::NullAudioBackend>());
    const auto openal = VoiceCountsPerFrame(
        std::make_unique<engine::OpenALBackend>(engine::OpenALBackendOptions{true, c_rate, ""}));
    EXPECT_EQ(silent, openal);
    // Equal lists could also both be empty of voices; the first and last counts show that all
    // three started and ended.
    EXPECT_EQ(silent.front(), 3u);
    EXPECT_EQ(silent.back(), 0u);
}

}  // namespace
