/*
 * Drives the haptic manager against a fake motor, so that what reaches the hardware can be counted
 * and what is merely reported can be read from the log. Make sets things up in a fixed order:
 * motor, saved setting, manager, then enough time for the manager to take over the saved setting.
 * The tests then call patterns and compare three levels: requests the library received, requests
 * it played, and rumbles of the motor.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "fx/haptic_manager.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using Vosk::FX::HapticManager;

// A motor that records what it was asked to do.
struct RecordingMotor : engine::HapticsDevice {
    bool supports = true;
    // Points at the fixture's counters, because the haptics system takes ownership of the motor
    // while the tests still have to read the counts.
    int* rumbles;
    int* stops;
    RecordingMotor(bool canVibrate, int* r, int* s) : supports(canVibrate), rumbles(r), stops(s) {}
    bool SupportsVibration() const override { return supports; }
    void Rumble(float, float, float) override { ++*rumbles; }
    void StopRumble() override { ++*stops; }
};

class HapticManagerTest : public WorldTest {
protected:
    HapticManager* Make(bool canVibrate, bool hapticsSetting, bool verbose = true) {
        World().GetSystem<engine::HapticsSystem>().SetDevice(
            std::make_unique<RecordingMotor>(canVibrate, &m_rumbles, &m_stops));
        auto* save = World().CreateGameObject("Save")->AddComponent<Vosk::Core::SaveManager>();
        StepFrame();  // the save store's first start wipes an unversioned store
        // Has to come after the wipe, which would erase it, and before the delayed sync that reads
        // it.
        save->SetHapticsEnabled(hapticsSetting);
        auto* haptics = World().CreateGameObject("Haptics")->AddComponent<HapticManager>();
        haptics->m_verbose = verbose;
        StepSeconds(0.2f);  // start, then the delayed sync with the save
        return haptics;
    }
    engine::HapticsSystem& Library() { return World().GetSystem<engine::HapticsSystem>(); }
    int m_rumbles = 0;
    int m_stops = 0;
};

// Expects zero requests received, not just zero played: the manager itself holds the pattern back
// and the library is never asked.
TEST_F(HapticManagerTest, WithoutVibrationSupportPatternsOnlyLog) {
    HapticManager* haptics = Make(false, true);
    EXPECT_FALSE(haptics->m_canVibrate);
    EXPECT_TRUE(m_log.Contains("[Haptic Manager] Haptics status on current device : False"));
    haptics->HapticHeavyImpact();
    EXPECT_EQ(m_rumbles, 0);
    EXPECT_EQ(Library().RequestsReceived(), 0);
    EXPECT_TRUE(m_log.Contains("[Haptic Manager] Haptic vibration : HeavyImpact"));
}

TEST_F(HapticManagerTest, QuietUnlessVerbose) {
    HapticManager* haptics = Make(true, true, false);
    haptics->HapticLightImpact();
    EXPECT_EQ(m_rumbles, 1);
    EXPECT_FALSE(m_log.Contains("[Haptic Manager]"));
}

TEST_F(HapticManagerTest, SavedSettingOffMakesTheLibraryIgnoreRequests) {
    HapticManager* haptics = Make(true, false);
    EXPECT_FALSE(Library().HapticsActive());
    haptics->HapticMediumImpact();
    EXPECT_EQ(Library().RequestsReceived(), 1);
    EXPECT_EQ(Library().RequestsPlayed(), 0);
    EXPECT_EQ(m_rumbles, 0);
    haptics->SetHapticsActive(true);
    haptics->HapticMediumImpact();
    EXPECT_EQ(m_rumbles, 1);
}

TEST_F(HapticManagerTest, StoppingCustomContinuousHapticStopsTheImpactsAtOnce) {
    HapticManager* haptics = Make(true, true);
    haptics->StartCustomContinuousHaptic(0.2f);
    StepSeconds(0.5f);
    // Taken just before the stop and compared a second later, so an impact still pending after the
    // stop would raise the count and fail the test.
    const int during = m_rumbles;
    EXPECT_GE(during, 2);
    haptics->StopContinuousHaptic();
    StepSeconds(1.0f);
    EXPECT_EQ(m_rumbles, during);
    EXPECT_EQ(m_stops, 1);
}

}  // namespace
