#include "engine/platform/web/browser_loop.h"

#include <GLES3/gl3.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/openal_backend.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/web/browser_haptics.h"
#include "engine/platform/web/browser_input.h"
#include "engine/render/render_system.h"
#include "engine/storage/prefs.h"

// noopener: the new tab gets no handle on the game's page.
// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(int, derby_open_in_new_tab, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});
// clang-format on

namespace {
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self);
}  // namespace

namespace engine::platform::web {
namespace {
constexpr double c_maxFrameTimeMs = 100.0;  // longer frames (a stall, a background tab) count as this much
constexpr double c_defaultFrameMs = 1000.0 / 60.0;
// A page can be closed or reloaded at any moment without a last frame (the desktop saves on quit):
// unsaved progress is written this often, and with it copied to IndexedDB.
constexpr double c_autosaveIntervalMs = 2000.0;

void Frame(void* self) {
    static_cast<BrowserLoop*>(self)->RunFrame();
}
}  // namespace

bool OpenUrlInNewTab(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("[Application] Refused to open the address: " + url);
        return false;
    }
    derby_open_in_new_tab(url.c_str());
    return true;
}

BrowserLoop::BrowserLoop(World& world, BrowserLoopOptions options)
    : m_world(world), m_options(std::move(options)) {}

BrowserLoop::~BrowserLoop() {
    if (m_context) {
        emscripten_webgl_make_context_current(m_context);
        if (auto* rs = m_world.FindSystem<RenderSystem>()) rs->SetBackend(nullptr);
        emscripten_webgl_destroy_context(m_context);
    }
    if (m_input && m_world.GetInputSource() == m_input) m_world.SetInputSource(nullptr);
}

bool BrowserLoop::Open(std::string* error) {
    auto fail = [&](const std::string& why) {
        Log::Error("[Browser] " + why);
        if (error) *error = why;
        return false;
    };
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;  // WebGL2 = OpenGL ES 3.0, what the backend's shaders are written for
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // The browser may swap the drawing buffer away after showing it: keeping it costs a full-canvas
    // copy every frame (about half the frame time at a phone's 1082x2402 on a software rasteriser).
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(m_options.Canvas.c_str(), &attributes);
    if (context <= 0) return fail("This browser has no WebGL2");
    m_context = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);

    std::string why;
    auto backend = GlRenderBackend::Create(&why);
    if (!backend) return fail("GL backend: " + why);
    m_world.GetSystem<RenderSystem>().SetBackend(std::move(backend));

    auto input = std::make_unique<BrowserInputSource>(m_options.Canvas);
    m_input = input.get();
    m_input->SetFirstGestureHandler(&BrowserLoop::OnFirstGesture, this);
    m_world.SetInputSource(std::move(input));
    m_world.GetSystem<HapticsSystem>().SetDevice(std::make_unique<VibrateDevice>());

    ApplicationState& app = m_world.GetApplication();
    app.Headless = false;
    app.UrlOpener = [](const std::string& url) { return OpenUrlInNewTab(url); };
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
    UpdateSize();
    return true;
}

void BrowserLoop::Start() {
    m_lastTimeMs = emscripten_get_now();
    // 0 fps: every requestAnimationFrame (the display's rate); no simulated infinite loop.
    emscripten_set_main_loop_arg(Frame, this, 0, EM_FALSE);
}

void BrowserLoop::UpdateSize() {
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size(m_options.Canvas.c_str(), &cssWidth, &cssHeight) !=
        EMSCRIPTEN_RESULT_SUCCESS)
        return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, m_options.MaxPixelRatio);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    ApplicationState& app = m_world.GetApplication();
    if (cssWidth == m_cssWidth && cssHeight == m_cssHeight && width == app.ScreenWidth &&
        height == app.ScreenHeight)
        return;
    m_cssWidth = cssWidth;
    m_cssHeight = cssHeight;
    emscripten_set_canvas_element_size(m_options.Canvas.c_str(), width, height);
    app.ScreenWidth = width;
    app.ScreenHeight = height;
    app.SafeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (m_input) m_input->SetCanvasSize(cssWidth, cssHeight, width, height);
}

void BrowserLoop::SetPaused(bool paused) {
    if (m_paused == paused) return;
    m_paused = paused;
    m_world.SetApplicationPaused(paused);
    // A hidden page may be closed without another frame: keep what there is to keep now.
    if (paused && m_world.GetPrefs().IsDirty() && !m_world.GetPrefs().Save())
        Log::Error("[Browser] Preferences could not be saved when the page was hidden");
}

void BrowserLoop::OnFirstGesture(void* self) {
    static_cast<BrowserLoop*>(self)->StartAudio();
}

void BrowserLoop::StartAudio() {
    if (m_audioStarted) return;
    m_audioStarted = true;
    // Inside the gesture's event handler: the browser lets the new AudioContext run.
    m_world.GetSystem<AudioSystem>().SetBackend(std::make_unique<OpenALBackend>());
    Log::Info("[Browser] Audio started");
}

void BrowserLoop::RunFrame() {
    const double now = emscripten_get_now();
    double dtMs = m_frames == 0 ? c_defaultFrameMs : now - m_lastTimeMs;
    dtMs = std::clamp(dtMs, 0.0, c_maxFrameTimeMs);
    m_lastTimeMs = now;
    UpdateSize();
    emscripten_webgl_make_context_current(m_context);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_world.Step(static_cast<float>(dtMs / 1000.0));
    ++m_frames;
    Prefs& prefs = m_world.GetPrefs();
    if (prefs.IsDirty() && now - m_lastSaveMs >= c_autosaveIntervalMs) {
        m_lastSaveMs = now;
        if (!prefs.Save()) Log::Error("[Browser] The progress could not be saved");
    }
}

}  // namespace engine::platform::web

namespace {
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    // Hidden pages get no frames; the game pauses as a phone app does when sent to the background.
    static_cast<engine::platform::web::BrowserLoop*>(self)->SetPaused(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<engine::platform::web::BrowserLoop*>(self)->UpdateSize();
    return EM_FALSE;
}
}  // namespace
