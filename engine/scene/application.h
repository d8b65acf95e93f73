#pragma once
// Application-wide settings and services of the current World: screen size and safe area, target frame
// rate, pause state, opening web addresses, and the immediate-mode text overlay.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/color.h"

namespace engine {

struct Rect {
    float X = 0, Y = 0, Width = 0, Height = 0;  // pixels, origin bottom left (overlay: top left)
    bool Contains(float px, float py) const {
        return px >= X && px <= X + Width && py >= Y && py <= Y + Height;
    }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One text drawn by the immediate-mode overlay this frame. Its rectangle has its origin at the top left.
struct OverlayLabel {
    Rect Area;
    std::string Text;
    int FontSize = 14;
    Color TextColor;
    TextAnchor Anchor = TextAnchor::UpperLeft;
};

struct ApplicationState {
    int ScreenWidth = 540;
    int ScreenHeight = 960;
    Rect SafeArea{0, 0, 540, 960};
    int TargetFrameRate = -1;  // -1: the platform default
    bool Headless = true;
    bool Paused = false;
    bool QuitRequested = false;
    // Opens an http(s) address with the desktop's opener; set by the platform. Headless: logged only.
    std::function<bool(const std::string&)> UrlOpener;
    std::vector<OverlayLabel> Overlay;  // cleared at the start of every overlay pass
    // The user's data directory (save, analytics outboxes), set by the executable; empty: none, nothing
    // beyond the preferences is written.
    std::filesystem::path DataDirectory;
};

class Application {
public:
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool IsHeadless();
    // Only http:// and https:// addresses are opened; anything else is refused and logged.
    static bool OpenURL(const std::string& url);
    static void Quit();
};

class Screen {
public:
    static int Width();
    static int Height();
    static Rect SafeArea();
};

// Immediate-mode overlay: call from Component::OnGUI.
class Gui {
public:
    static void Label(const Rect& area, const std::string& text, int fontSize, const Color& color,
                      TextAnchor anchor = TextAnchor::UpperLeft);
};

}  // namespace engine
