#pragma once
// The game in a browser page: a WebGL2 context on the page's canvas, the GL render backend, the browser
// input source, the canvas kept at the viewport's size times devicePixelRatio, the frame driven by
// requestAnimationFrame (emscripten_set_main_loop: the browser owns the loop, nothing blocks), page
// hidden → application pause (and the save written), unsaved progress written every two seconds, audio
// started on the first gesture, haptics on navigator.vibrate and web links opened in a new tab.
#include <string>

#include "engine/scene/world.h"

namespace engine::platform::web {

class BrowserInputSource;

struct BrowserLoopOptions {
    std::string Canvas = "#canvas";  // CSS selector of the canvas
    // Drawing-buffer pixels per CSS pixel at most (the page's devicePixelRatio above this is clamped).
    double MaxPixelRatio = 4.0;
};

class BrowserLoop {
public:
    BrowserLoop(World& world, BrowserLoopOptions options = {});
    ~BrowserLoop();
    BrowserLoop(const BrowserLoop&) = delete;
    BrowserLoop& operator=(const BrowserLoop&) = delete;

    // Creates the WebGL2 context, the backend and the input source; false (and `error`) without WebGL2.
    bool Open(std::string* error = nullptr);
    // Hands the frame to the browser; returns at once (the page keeps running the frames).
    void Start();
    // One frame with the time since the last one (clamped); public for the main loop's trampoline.
    void RunFrame();
    int FrameCount() const { return m_frames; }
    // Event entry points: the canvas or viewport changed size; the page was hidden or shown again.
    void UpdateSize();
    void SetPaused(bool paused);

private:
    void StartAudio();
    static void OnFirstGesture(void* self);

    World& m_world;
    BrowserLoopOptions m_options;
    int m_context = 0;                      // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    BrowserInputSource* m_input = nullptr;  // owned by the world
    bool m_paused = false;
    bool m_audioStarted = false;
    int m_frames = 0;
    double m_lastTimeMs = 0.0;
    double m_lastSaveMs = 0.0;
    double m_cssWidth = 0.0, m_cssHeight = 0.0;
};

// A link opener for the page: http(s) addresses only (the desktop's check), in a new tab.
bool OpenUrlInNewTab(const std::string& url);

}  // namespace engine::platform::web
