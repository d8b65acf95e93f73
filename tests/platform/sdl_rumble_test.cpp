/*
 * Checks the haptics device against a virtual SDL game controller, so no real pad is needed.
 * AttachPad registers a pad whose rumble callback is RecordRumble, which stores the motor levels
 * in the shared g_rumble for the test to read back. The pad is attached before the haptics device
 * is created.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/sdl_rumble.h"

namespace {

struct RumbleLog {
    int calls = 0;
    Uint16 low = 0, high = 0;
};
RumbleLog g_rumble;

int RecordRumble(void*, Uint16 low, Uint16 high) {
    ++g_rumble.calls;
    g_rumble.low = low;
    g_rumble.high = high;
    return 0;
}

// A virtual gamepad whose rumble callback records what reached SDL.
class SdlRumbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "SDL game controllers unavailable: " << SDL_GetError();
    }
    void TearDown() override {
        // Detaching comes before the subsystem shuts down; -1 means the test attached no pad.
        if (m_device >= 0) SDL_JoystickDetachVirtual(m_device);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void AttachPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Derby test pad";
        desc.Rumble = RecordRumble;
        m_device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(m_device, 0) << SDL_GetError();
    }
    int m_device = -1;
};

TEST_F(SdlRumbleTest, NoGamepadMeansNoVibration) {
    auto device = engine::platform::CreateHapticsDevice();
    EXPECT_FALSE(device->SupportsVibration());
}

TEST_F(SdlRumbleTest, PatternsReachTheGamepadMotors) {
    AttachPad();
    auto device = engine::platform::CreateHapticsDevice();
    ASSERT_TRUE(device->SupportsVibration());
    // Clears the shared log so that only the calls below are counted.
    g_rumble = {};
    device->Rumble(1.0f, 0.5f, 0.2f);
    EXPECT_EQ(g_rumble.calls, 1);
    EXPECT_EQ(g_rumble.low, 65535);
    // 0.5 * 65535 is 32767.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(g_rumble.high, 32767, 1);
    device->StopRumble();
    EXPECT_EQ(g_rumble.calls, 2);
    EXPECT_EQ(g_rumble.low, 0);
}

}  // namespace
