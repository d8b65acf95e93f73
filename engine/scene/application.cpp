/*
 * Static access to the ApplicationState of the current World. Nothing is stored here, so each call
 * acts on whichever World is current at that moment, and one must exist because the pointer is
 * used unchecked. Setters, Quit and Label only write into that state for others to act on.
 */
#include "engine/scene/application.h"

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
ApplicationState& State() {
    return World::Current()->GetApplication();
}
}  // namespace

int Application::TargetFrameRate() {
    return State().TargetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    State().TargetFrameRate = fps;
}
bool Application::IsHeadless() {
    return State().Headless;
}
void Application::Quit() {
    State().QuitRequested = true;
}

bool Application::OpenURL(const std::string& url) {
    // Searching backwards from position 0 can match only at the start, making this a
    // case-sensitive prefix test.
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) {
        Log::Warning("[Application] Refused to open a non-web address: " + url);
        return false;
    }
    if (State().UrlOpener) return State().UrlOpener(url);
    // Without an opener the address is only logged, yet the call reports success.
    Log::Info("[Application] Open URL: " + url);
    return true;
}

int Screen::Width() {
    return State().ScreenWidth;
}
int Screen::Height() {
    return State().ScreenHeight;
}
Rect Screen::SafeArea() {
    const ApplicationState& s = State();
    // An area with no width or height means the whole screen.
    if (s.SafeArea.Width <= 0 || s.SafeArea.Height <= 0) {
        return {0, 0, static_cast<float>(s.ScreenWidth), static_cast<float>(s.ScreenHeight)};
    }
    return s.SafeArea;
}

void Gui::Label(const Rect& area, const std::string& text, int fontSize, const Color& color,
                TextAnchor anchor) {
    State().Overlay.push_back({area, text, fontSize, color, anchor});
}

}  // namespace engine
