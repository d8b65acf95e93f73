/*
 * Runs a world inside an SDL window: Run opens it, repeats RunFrame until that returns false,
 * saves the preferences and closes. Open gives the GL backend and the input source to the world,
 * which owns them from then on, while the loop keeps a plain pointer to the input source for
 * forwarding events. SwitchWorld moves both to another world, and Close removes them before the
 * context and window go. Quit events, the hang-up flag, the application's quit request and the
 * frame limits all meet in m_running, the value RunFrame returns once a frame is done.
 */
#include "engine/platform/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <csignal>

#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/platform/gamepad_mappings.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/offscreen_context.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/url_opener.h"
#include "engine/render/render_system.h"
#include "engine/storage/prefs.h"

namespace engine::platform {
namespace {

// SDL turns SIGINT and SIGTERM into a quit event; a hang-up (the terminal closed) must end the game the
// same way, through the loop and its save, not by the default action that kills it unsaved.
volatile std::sig_atomic_t g_hangUp = 0;

// Only sets a flag, because very little else is allowed inside a signal handler; RunFrame looks at
// it after polling events.
extern "C" void OnHangUp(int) {
    g_hangUp = 1;
}
constexpr float c_maxFrameTime = 0.1f;  // longer frames (a stall, a breakpoint) count as this much
// Stands in both for a target rate the application leaves at zero or below and for a display that
// reports no refresh rate.
constexpr int c_defaultFrameRate = 60;

// Adaptive vsync (late frames tear instead of halving the rate), else plain vsync, else none.
FramePacing SetUpPacing(bool vsync) {
    // SDL returns 0 when the driver accepts an interval, and -1 as the argument asks for the
    // adaptive kind. The interval belongs to the current context, so Open makes the context
    // current before calling this.
    if (vsync) {
        if (SDL_GL_SetSwapInterval(-1) == 0) return FramePacing::AdaptiveVSync;
        if (SDL_GL_SetSwapInterval(1) == 0) return FramePacing::VSync;
    }
    // With interval 0 the swap is asked not to wait, which leaves the delay at the end of RunFrame
    // to set the rate.
    SDL_GL_SetSwapInterval(0);
    return FramePacing::Sleep;
}

const char* PacingName(FramePacing pacing) {
    switch (pacing) {
        case FramePacing::AdaptiveVSync:
            return "adaptive vsync";
        case FramePacing::VSync:
            return "vsync";
        case FramePacing::Sleep:
            break;
    }
    return "sleeping to the target frame rate";
}
}  // namespace

WindowLoop::WindowLoop(World& world, WindowOptions options)
    : m_world(&world), m_options(std::move(options)) {}

WindowLoop::~WindowLoop() {
    Close();
}

bool WindowLoop::Open(std::string* error) {
    struct sigaction hangUp {};
    hangUp.sa_handler = OnHangUp;
    sigemptyset(&hangUp.sa_mask);
    ::sigaction(SIGHUP, &hangUp, nullptr);
    // Failures after this point leave through here, also with only part of the window set up,
    // since Close tests each handle before releasing it. The message is built before the call, so
    // the cleanup cannot overwrite SDL's error text.
    auto fail = [&](const std::string& why) {
        Log::Error("[Window] " + why);
        if (error) *error = why;
        Close();
        return false;
    };
    // Alt+Tab away from fullscreen keeps the window; the game pauses on focus loss instead.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("SDL video init failed: ") + SDL_GetError());
    // Set as soon as video is up, so that a later failure still shuts SDL down. Missing controller
    // support is only a warning and the window opens without it.
    m_videoInit = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("[Window] No game controller support: ") + SDL_GetError());
    else
        LoadGamepadMappings(m_options.GamepadMappingFiles);

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= m_options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (m_options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(m_options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, m_options.Width), std::max(1, m_options.Height), flags);
    if (!window) return fail(std::string("could not create the window: ") + SDL_GetError());
    m_window = window;
    m_fullscreen = m_options.Fullscreen;
    // A picture whose byte count does not fit its size is skipped without a message; a 32 pixel
    // icon needs 32 * 32 * 4 = 4096 bytes. The surface borrows the pixels from IconRgba rather
    // than copying them, and SDL keeps its own copy of the icon, so the surface can be freed at
    // once.
    if (m_options.IconSize > 0 &&
        m_options.IconRgba.size() == static_cast<size_t>(m_options.IconSize) * m_options.IconSize * 4) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(m_options.IconRgba.data(), m_options.IconSize,
                                                               m_options.IconSize, 32, m_options.IconSize * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    m_context = context;
    SDL_GL_MakeCurrent(window, context);
    m_pacing = SetUpPacing(m_options.VSync);
    SDL_DisplayMode mode{};
    // SDL reports a refresh rate of 0 when it is unknown, and then 1/60 s is assumed. A 144 Hz
    // display gives about 6.9 ms.
    m_refreshPeriod = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                          ? 1.0 / mode.refresh_rate
                          : 1.0 / c_defaultFrameRate;
    Log::Info(std::string("[Window] Frame pacing: ") + PacingName(m_pacing));

    std::string why;
    auto backend = GlRenderBackend::Create(&why);
    if (!backend) return fail("GL backend: " + why);
    m_world->GetSystem<RenderSystem>().SetBackend(std::move(backend));

    // The plain pointer is taken before ownership moves to the world; Close and SwitchWorld
    // compare against it to recognise this window's source.
    auto input = std::make_unique<SdlInputSource>();
    m_input = input.get();
    m_world->SetInputSource(std::move(input));

    ApplicationState& app = m_world->GetApplication();
    app.Headless = false;
    app.UrlOpener = [](const std::string& url) { return OpenUrl(url); };
    // Comes after the window, the input source and m_world are in place, because it writes the
    // size to both the application state and the input source.
    UpdateSize();
    m_lastCounter = SDL_GetPerformanceCounter();
    m_running = true;
    return true;
}

// Changes owners without recreating anything, so the context stays as it is and m_input remains
// valid. The input source moves only if the previous world still uses the window's own. UpdateSize
// has to follow the change of m_world, since it writes to whichever world that names.
void WindowLoop::SwitchWorld(World& next) {
    if (&next == m_world) return;
    World& previous = *m_world;
    next.GetSystem<RenderSystem>().SetBackend(previous.GetSystem<RenderSystem>().TakeBackend());
    if (previous.GetInputSource() == m_input) next.SetInputSource(previous.TakeInputSource());
    ApplicationState& from = previous.GetApplication();
    ApplicationState& to = next.GetApplication();
    to.Headless = from.Headless;
    to.UrlOpener = std::move(from.UrlOpener);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    from.UrlOpener = nullptr;
    m_world = &next;
    UpdateSize();
}

// May run more than once: Run calls it and the destructor calls it again, and each released handle
// is cleared. The world shown last must outlive the loop, because it is accessed here even when
// nothing was opened.
void WindowLoop::Close() {
    if (m_context) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context));
        // GL objects of the backend go while their context lives.
        if (auto* rs = m_world->FindSystem<RenderSystem>()) rs->SetBackend(nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_input) {
        // A source that someone else has installed in the meantime stays in place.
        if (m_world->GetInputSource() == m_input) m_world->SetInputSource(nullptr);
        m_input = nullptr;
    }
    m_world->GetApplication().UrlOpener = nullptr;
    if (m_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
        m_window = nullptr;
    }
    if (m_videoInit) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_videoInit = false;
    }
}

// Works with two sizes: window units, and drawable pixels, which differ on high-density displays.
// A 540 x 960 window at scale 2 gives a 1080 x 1920 screen. The input source receives both, and
// the lower limit of 1 keeps later divisions by the size valid.
void WindowLoop::UpdateSize() {
    if (!m_window) return;
    SDL_Window* window = static_cast<SDL_Window*>(m_window);
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    ApplicationState& app = m_world->GetApplication();
    app.ScreenWidth = std::max(1, pw);
    app.ScreenHeight = std::max(1, ph);
    app.SafeArea = {0, 0, static_cast<float>(app.ScreenWidth), static_cast<float>(app.ScreenHeight)};
    if (m_input) m_input->SetWindowSize(w, h, app.ScreenWidth, app.ScreenHeight);
}

void WindowLoop::SetPaused(bool paused) {
    // Minimising can bring a focus loss as well; the world hears only of actual changes.
    if (m_paused == paused) return;
    m_paused = paused;
    m_world->SetApplicationPaused(paused);
}

void WindowLoop::SetFullscreen(bool fullscreen) {
    if (!m_window) return;
    // The flag follows only a successful switch, so the next toggle starts from the real state.
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(m_window),
                                fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        m_fullscreen = fullscreen;
    else
        Log::Warning(std::string("[Window] Fullscreen switch failed: ") + SDL_GetError());
    UpdateSize();
}

void WindowLoop::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_QUIT:
            m_running = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    m_minimized = true;
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    m_minimized = false;
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Focus alone does not resume a minimised window; the restore event does that.
                    if (!m_minimized) SetPaused(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // Key repeats are ignored, otherwise holding the key would flip the mode back and
            // forth.
            if (!e.key.repeat &&
                (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                 (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                SetFullscreen(!m_fullscreen);
            break;
        default:
            break;
    }
    // The input source also sees the events handled above, including the fullscreen keys.
    if (m_input) m_input->HandleEvent(&e);
}

bool WindowLoop::RunFrame() {
    if (!m_window) return false;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(&e);
    if (g_hangUp) m_running = false;
    ApplicationState& app = m_world->GetApplication();
    if (app.QuitRequested) m_running = false;
    // Leaves before the world is stepped, so a quit seen at the start of a frame costs no further
    // simulation.
    if (!m_running) return false;

    const int fps = app.TargetFrameRate > 0 ? app.TargetFrameRate : c_defaultFrameRate;
    float dt =
        static_cast<float>(static_cast<double>(frameStart - m_lastCounter) / static_cast<double>(frequency));
    // The first frame has no predecessor to measure from, so it counts as one nominal frame, 1/60
    // s by default. Later a stall of 2 s is cut to 0.1 s by the clamp.
    if (m_frames == 0) dt = 1.0f / static_cast<float>(fps);
    dt = std::clamp(dt, 0.0f, c_maxFrameTime);
    m_lastCounter = frameStart;

    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_options.StepFrame)
        m_options.StepFrame(dt);
    else
        m_world->Step(dt);
    ++m_frames;

    // Must happen before the swap, after which the back buffer's contents are undefined. A
    // ScreenshotFrame below 1 acts as 1.
    if (!m_options.ScreenshotPath.empty() && m_frames >= std::max(1, m_options.ScreenshotFrame)) {
        const int w = app.ScreenWidth, h = app.ScreenHeight;
        std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t row = static_cast<size_t>(w) * 4;
        // GL returns the bottom row first and the PNG wants the top one first: with 960 rows, row
        // 0 goes to row 959.
        for (int y = 0; y < h; ++y)
            std::copy_n(&bottomUp[static_cast<size_t>(y) * row], row,
                        &topDown[static_cast<size_t>(h - 1 - y) * row]);
        m_screenshotWritten = WritePng(m_options.ScreenshotPath, w, h, topDown);
        m_screenshotFailed = !m_screenshotWritten;
        if (m_screenshotWritten) Log::Info("[Window] Screenshot written to " + m_options.ScreenshotPath);
        m_running = false;
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    if (m_options.MaxFrames > 0 && m_frames >= m_options.MaxFrames) m_running = false;

    // Sleep away what is left of this frame's share of a second (minimised: no faster than 10 Hz), unless
    // the swap already waited for the display's refresh.
    const double target = m_minimized ? 0.1 : 1.0 / static_cast<double>(fps);
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(frequency);
    // With vsync the display sets the pace and the target frame rate is not used for waiting. At
    // 60 Hz, a frame that took 2 ms is under the 8.3 ms limit and sleeps another 14 ms.
    if (m_pacing != FramePacing::Sleep && !m_minimized) {
        // A frame shorter than half a refresh means the swap did not wait (a hidden or occluded window, a
        // driver that ignores the interval): sleep it out to one refresh rather than spin.
        if (spent < 0.5 * m_refreshPeriod) SDL_Delay(static_cast<Uint32>((m_refreshPeriod - spent) * 1000.0));
        return m_running;
    }
    // Time spent covers events, the step and the swap. At 60 fps a frame that took 5 ms sleeps 11
    // ms, the fraction being dropped.
    if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    return m_running;
}

int WindowLoop::Run() {
    if (!IsOpen()) {
        std::string why;
        if (!Open(&why)) return 1;
    }
    while (RunFrame()) {
    }
    // A failed save is logged but leaves the exit code alone; only a failed Open or screenshot
    // makes it 1.
    if (!m_world->GetPrefs().Save()) Log::Error("[Window] Preferences could not be saved on quit");
    Close();
    return m_screenshotFailed ? 1 : 0;
}

int RunWindowed(World& world, const WindowOptions& options) {
    WindowLoop loop(world, options);
    return loop.Run();
}

}  // namespace engine::platform
