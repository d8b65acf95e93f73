// The SDL window loop and input source under SDL's offscreen video driver (no X server).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/storage/prefs.h"

namespace {
using engine::platform::SdlInputSource;
using engine::platform::WindowLoop;
using engine::platform::WindowOptions;

// Keeps every pause notification in order, so a test can check both the values and that none is
// repeated.
class PauseRecorder : public engine::ComponentOf<PauseRecorder> {
public:
    std::vector<bool> Calls;
    void OnApplicationPause(bool paused) override { Calls.push_back(paused); }
};

class WindowTest : public ::testing::Test {
protected:
    // SDL reads this variable when its video subsystem starts, so it has to be set before a loop
    // is opened.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    WindowOptions Hidden(int w = 160, int h = 120) {
        WindowOptions o;
        o.Width = w;
        o.Height = h;
        o.Hidden = true;
        return o;
    }
    // GTEST_SKIP returns only from the function it is written in, so this helper reports failure
    // and leaves the skip to the test body. The reason is kept in m_skipReason for the skip
    // message.
    bool OpenOrSkip(WindowLoop& loop) {
        std::string why;
        if (loop.Open(&why)) return true;
        m_skipReason = why;
        return false;
    }
    engine::LogCapture m_log;
    std::string m_skipReason;
};

// Builds a window event with only its type and kind set; the remaining fields stay zero.
SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

TEST_F(WindowTest, ScreenshotWritesTheRenderedFrameAsPng) {
    engine::World world;
    auto* cam = world.CreateGameObject("Camera");
    cam->GetTransform()->SetPosition({0, 0, -5});
    auto* camera = cam->AddComponent<engine::Camera>();
    // A solid black background gives the corner pixel a known value to compare with the red box.
    camera->ClearFlags = engine::CameraClear::SolidColor;
    camera->BackgroundColor = engine::Color::Black();
    auto* box = world.CreateGameObject("Box");
    box->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        engine::MeshBuilder().Box({0, 0, 0}, {1, 1, 1}).Build());
    box->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        engine::Material::Create("Red", engine::MaterialKind::Unlit, engine::Color::Red()));

    const auto path =
        std::filesystem::temp_directory_path() / ("derby_shot_" + std::to_string(getpid()) + ".png");
    WindowOptions options = Hidden(160, 120);
    options.ScreenshotPath = path.string();
    // No quit event is pushed in this test, so the run is expected to end by itself once frame 3
    // has been captured.
    options.ScreenshotFrame = 3;
    WindowLoop loop(world, options);
    if (!OpenOrSkip(loop)) GTEST_SKIP() << "no GL window can be created here: " << m_skipReason;
    // Opening the window is what publishes its size to the application, before any frame has run.
    EXPECT_EQ(world.GetApplication().ScreenWidth, 160);
    EXPECT_EQ(world.GetApplication().ScreenHeight, 120);
    EXPECT_FALSE(world.GetApplication().Headless);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(loop.FrameCount(), 3);
    ASSERT_TRUE(loop.ScreenshotWritten());

    int w = 0, h = 0, n = 0;
    // The last argument forces four channels per pixel whatever the file holds, which the * 4 in
    // the lookup below relies on.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    // Rows are stored from the top without padding: (80, 60) is at byte (60 * 160 + 80) * 4 =
    // 38720.
    auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * w + x) * 4; };
    EXPECT_GE(at(80, 60)[0], 250);  // the box in the middle
    EXPECT_LE(at(80, 60)[1], 5);
    EXPECT_LE(at(2, 2)[0], 5);  // background at a corner
    stbi_image_free(pixels);
    std::filesystem::remove(path);
    // The backend was released with its context; the world falls back to the null backend.
    EXPECT_STREQ(world.GetSystem<engine::RenderSystem>().GetBackend().Name(), "null");
}

TEST_F(WindowTest, FocusAndMinimisePauseTheApplicationOncePerChange) {
    engine::World world;
    auto* recorder = world.CreateGameObject("Recorder")->AddComponent<PauseRecorder>();
    WindowLoop loop(world, Hidden());
    if (!OpenOrSkip(loop)) GTEST_SKIP() << "no GL window can be created here: " << m_skipReason;
    const Uint8 sequence[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                              SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED,
                              SDL_WINDOWEVENT_FOCUS_GAINED};
    for (Uint8 kind : sequence) {
        SDL_Event e = WindowEvent(kind);
        // Events go straight to the handler instead of through SDL's queue, so no frame runs
        // between them and only the order matters.
        loop.HandleEvent(&e);
    }
    // Lost → paused; minimised while paused → nothing new; focus while minimised → still paused;
    // restored → resumed; focus again → nothing new.
    EXPECT_EQ(recorder->Calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(world.GetApplication().Paused);
}

TEST_F(WindowTest, QuitEndsTheLoopAndSavesPreferences) {
    engine::World world;
    world.GetPrefs().SetInt("Coins", 42);
    // Makes sure there is something unsaved; otherwise the check after the quit would pass without
    // a save.
    ASSERT_TRUE(world.GetPrefs().IsDirty());
    WindowLoop loop(world, Hidden());
    if (!OpenOrSkip(loop)) GTEST_SKIP() << "no GL window can be created here: " << m_skipReason;
    // One ordinary frame runs first, so the count below shows that the quit ended Run before
    // another frame was counted.
    EXPECT_TRUE(loop.RunFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(loop.FrameCount(), 1);
    EXPECT_FALSE(world.GetPrefs().IsDirty()) << "saved on quit";
    EXPECT_EQ(world.GetPrefs().GetInt("Coins"), 42);
}

TEST_F(WindowTest, FrameTimeIsMeasuredAndClamped) {
    engine::World world;
    WindowOptions options = Hidden();
    options.MaxFrames = 3;
    WindowLoop loop(world, options);
    if (!OpenOrSkip(loop)) GTEST_SKIP() << "no GL window can be created here: " << m_skipReason;
    // 100 frames per second gives each frame a 10 ms share.
    world.GetApplication().TargetFrameRate = 100;
    EXPECT_TRUE(loop.RunFrame());
    SDL_Delay(300);  // a stall longer than the clamp
    EXPECT_TRUE(loop.RunFrame());
    // About 0.3 s really passed, but the reported step is cut to 0.1 s, so a stall doesn't reach
    // the game as one huge step.
    EXPECT_FLOAT_EQ(world.GetTime().UnscaledDeltaTime, 0.1f);
    EXPECT_FALSE(loop.RunFrame());  // the third frame is the last
    // Paced at 100 Hz: a frame takes at least about 10 ms of real time.
    EXPECT_GT(world.GetTime().UnscaledDeltaTime, 0.008f);
}

// Whether vsync is available depends on the driver, so the test doesn't demand a given mode. It
// checks that the reported pacing agrees with the swap interval SDL has in force.
TEST_F(WindowTest, PacingIsTheSwapIntervalTheDriverAcceptedOrSleeping) {
    using engine::platform::FramePacing;
    for (bool vsync : {false, true}) {
        engine::World world;
        WindowOptions options = Hidden();
        options.VSync = vsync;
        options.IconSize = 2;
        // Four bytes for each of the 2 by 2 pixels, 16 in all; this also takes window opening
        // through the icon path.
        options.IconRgba.assign(2 * 2 * 4, 200);
        WindowLoop loop(world, options);
        if (!OpenOrSkip(loop)) GTEST_SKIP() << "no GL window can be created here: " << m_skipReason;
        // The swap interval belongs to the current GL context, so it is read while the loop is
        // open.
        const int interval = SDL_GL_GetSwapInterval();
        switch (loop.Pacing()) {
            case FramePacing::AdaptiveVSync:
                EXPECT_EQ(interval, -1);
                break;
            case FramePacing::VSync:
                EXPECT_EQ(interval, 1);
                break;
            case FramePacing::Sleep:
                EXPECT_EQ(interval, 0);
                break;
        }
        // Without a vsync request the outcome is fixed; with one, any of the three modes is
        // acceptable.
        if (!vsync) {
            EXPECT_EQ(loop.Pacing(), FramePacing::Sleep);
        }
        EXPECT_TRUE(m_log.Contains(engine::LogLevel::Info, "[Window] Frame pacing: "));
        EXPECT_TRUE(loop.RunFrame());
    }
}

// --- input source, fed SDL events directly ---

class SdlInputTest : public ::testing::Test {
protected:
    // With a height of 200, a y measured from the top converts easily: 50 becomes 150 from the
    // bottom.
    SdlInputTest() { m_source.SetWindowSize(100, 200, 100, 200); }
    // Advances one input frame. BeginFrame comes first, then Poll passes on the events fed since
    // the last frame, so several Feed calls before one Frame count as arriving together.
    void Frame() {
        m_state.BeginFrame();
        m_source.Poll(m_state, 1.0f / 60.0f);
    }
    void Feed(const SDL_Event& e) { m_source.HandleEvent(&e); }
    SDL_Event Key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        return e;
    }
    // Motion and button events keep their position in different members of the SDL_Event union, so
    // the type decides which is filled. Anything but motion is treated as the left button.
    SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Positions are fractions of the window from 0 to 1, as SDL reports touches, not pixels. All
    // fingers share one touch device id, so only the finger id tells them apart.
    SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SdlInputSource m_source;
    engine::InputState m_state;
};

TEST_F(SdlInputTest, KeysMapAndATapWithinOneFrameIsStillSeen) {
    const std::pair<SDL_Scancode, engine::Key> table[] = {
        {SDL_SCANCODE_A, engine::Key::A},           {SDL_SCANCODE_Z, engine::Key::Z},
        {SDL_SCANCODE_0, engine::Key::Alpha0},      {SDL_SCANCODE_9, engine::Key::Alpha9},
        {SDL_SCANCODE_F12, engine::Key::F12},       {SDL_SCANCODE_LEFT, engine::Key::LeftArrow},
        {SDL_SCANCODE_ESCAPE, engine::Key::Escape}, {SDL_SCANCODE_KP_ENTER, engine::Key::Return},
        {SDL_SCANCODE_F13, engine::Key::Unknown},
    };
    for (const auto& [code, key] : table)
        EXPECT_EQ(SdlInputSource::MapScancode(code), key) << SDL_GetScancodeName(code);

    // Press and release both arrive before the frame. The press shows in the first frame and the
    // release is held over to the second, so code that polls once per frame can't miss the tap.
    Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Feed(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
    Frame();
    EXPECT_TRUE(m_state.GetKeyDown(engine::Key::Space));
    Frame();
    EXPECT_TRUE(m_state.GetKeyUp(engine::Key::Space));
    EXPECT_FALSE(m_state.GetKey(engine::Key::Space));
}

TEST_F(SdlInputTest, MouseIsTheFirstTouchAndThePointerWithYFromTheBottom) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 50));
    Frame();
    ASSERT_EQ(m_state.TouchCount(), 1);
    EXPECT_EQ(m_state.GetTouch(0).FingerId, 0);
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Began);
    EXPECT_EQ(m_state.GetTouch(0).Position, engine::Vector2(10, 150));
    EXPECT_TRUE(m_state.GetMouseButtonDown(0));

    // Moving from x 10 to 20 at the same height gives a delta of (10, 0).
    Feed(Mouse(SDL_MOUSEMOTION, 20, 50));
    Frame();
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Moved);
    EXPECT_EQ(m_state.GetTouch(0).DeltaPosition, engine::Vector2(10, 0));
    // No event was fed, so the held touch becomes Stationary instead of staying Moved.
    Frame();
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Stationary);

    // A finger joins as touch 1; the pointer stays on the first touch.
    Feed(Finger(SDL_FINGERDOWN, 99, 0.5f, 0.25f));
    Frame();
    ASSERT_EQ(m_state.TouchCount(), 2);
    // SDL's finger id 99 is not passed through; the touch gets the small id 1, next to the mouse's
    // 0.
    EXPECT_EQ(m_state.GetTouch(1).FingerId, 1);
    // x is 0.5 * 100 = 50 and y is 200 - 0.25 * 200 = 150.
    EXPECT_EQ(m_state.GetTouch(1).Position, engine::Vector2(50, 150));
    EXPECT_EQ(m_state.MousePosition(), engine::Vector2(20, 150));

    Feed(Mouse(SDL_MOUSEBUTTONUP, 20, 50));
    Frame();
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(m_state.GetMouseButtonUp(0));
    // An ended touch is reported for one frame and then dropped. The finger moves to index 0 but
    // keeps its id 1, so touches must be followed by FingerId and not by index.
    Frame();
    ASSERT_EQ(m_state.TouchCount(), 1);
    EXPECT_EQ(m_state.GetTouch(0).FingerId, 1);
}

TEST_F(SdlInputTest, TouchGeneratedMouseEventsAreNotCountedTwice) {
    Feed(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    SDL_Event synthetic = Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    // SDL marks mouse events it makes from touches with this id; the source ignores them, or the
    // one finger would count as two touches.
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Feed(synthetic);
    Frame();
    EXPECT_EQ(m_state.TouchCount(), 1);
    // A tap that begins and ends between two frames shows Began, then Ended.
    Feed(Finger(SDL_FINGERUP, 5, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERDOWN, 6, 0.2f, 0.2f));
    Feed(Finger(SDL_FINGERUP, 6, 0.2f, 0.2f));
    Frame();
    // Finger 5 ends while finger 6 begins, so both are present. The release of finger 6 has
    // already arrived but waits for the next frame.
    ASSERT_EQ(m_state.TouchCount(), 2);
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Ended);
    EXPECT_EQ(m_state.GetTouch(1).Phase, engine::TouchPhase::Began);
    Frame();
    ASSERT_EQ(m_state.TouchCount(), 1);
    EXPECT_EQ(m_state.GetTouch(0).Phase, engine::TouchPhase::Ended);
    // With both endings reported, the list is empty again.
    Frame();
    EXPECT_EQ(m_state.TouchCount(), 0);
}

}  // namespace
