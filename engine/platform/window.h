#pragma once
// The desktop window: an SDL2 window with a GL 3.3 core context, the GL render backend, the SDL input
// source, frame pacing at the target frame rate, focus/minimise → application pause, fullscreen
// toggle (F11 or Alt+Enter), preferences saved on quit, and the URL opener.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace engine::platform {

class SdlInputSource;

// How frames are paced: the swap interval the driver accepted, or sleeping.
enum class FramePacing { Sleep, VSync, AdaptiveVSync };

struct WindowOptions {
    std::string Title = "Derby";
    int Width = 540;  // window size (portrait by default; any size and landscape work)
    int Height = 960;
    bool Fullscreen = false;
    bool Resizable = true;
    bool Hidden = false;  // no visible window (tests; under SDL's offscreen driver)
    // true: wait for the display's refresh (adaptive vsync, else plain vsync, else sleeping when the
    // driver offers neither); false: pace by sleeping to the target frame rate.
    bool VSync = false;
    // Square RGBA picture (rows top-down) shown by the window manager; none when empty.
    int IconSize = 0;
    std::vector<uint8_t> IconRgba;
    // Game-controller mapping files in SDL's format, loaded in order (a later mapping of the same pad
    // wins); missing files are skipped, unreadable ones reported.
    std::vector<std::filesystem::path> GamepadMappingFiles;
    int MaxFrames = -1;          // stop after this many frames (-1: until quit)
    std::string ScreenshotPath;  // when set: write frame ScreenshotFrame as PNG, then stop
    int ScreenshotFrame = 1;
    // When set, each frame calls this with the measured frame time instead of stepping the world itself
    // (it steps whichever world the window shows, see SwitchWorld).
    std::function<void(float frameTime)> StepFrame;
};

class WindowLoop {
public:
    WindowLoop(World& world, WindowOptions options);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Creates the window, context, backend and input source; false (and `error`) on failure.
    bool Open(std::string* error = nullptr);
    // One frame: events, World::Step with the measured (clamped) frame time, screenshot, swap, pacing.
    // False once the loop should end (quit, frame limit, screenshot written).
    bool RunFrame();
    // Handles one SDL_Event (passed as a pointer so that this header needs no SDL include).
    void HandleEvent(const void* sdlEvent);
    // Open, then frames until the end; saves the preferences. Returns the process exit code.
    int Run();

    bool IsOpen() const { return m_window != nullptr; }
    bool IsFullscreen() const { return m_fullscreen; }
    void SetFullscreen(bool fullscreen);
    // Shows `next` from now on: the GL backend, the input source and the window's application settings
    // (size, not headless, the URL opener) move over to it. The world shown before keeps its state and
    // simply is not stepped by the window.
    void SwitchWorld(World& next);
    World& CurrentWorld() { return *m_world; }
    int FrameCount() const { return m_frames; }
    FramePacing Pacing() const { return m_pacing; }
    // True when the screenshot was asked and written.
    bool ScreenshotWritten() const { return m_screenshotWritten; }

private:
    void UpdateSize();
    void SetPaused(bool paused);
    void Close();

    World* m_world;
    WindowOptions m_options;
    void* m_window = nullptr;
    void* m_context = nullptr;
    SdlInputSource* m_input = nullptr;  // owned by the world
    bool m_videoInit = false;
    bool m_running = true;
    bool m_fullscreen = false;
    bool m_paused = false;
    bool m_minimized = false;
    bool m_screenshotWritten = false;
    bool m_screenshotFailed = false;
    int m_frames = 0;
    FramePacing m_pacing = FramePacing::Sleep;
    double m_refreshPeriod = 1.0 / 60.0;  // seconds per refresh of the window's display
    unsigned long long m_lastCounter = 0;
};

// Runs the world in a desktop window until quit; returns the process exit code.
int RunWindowed(World& world, const WindowOptions& options = {});

}  // namespace engine::platform
