/*
 * Update smooths the frame time, and OnGUI formats it and draws it in a label as wide as the
 * screen.
 */
#include "core/monitoring/fps_display.h"

#include <cstdio>

#include "engine/scene/application.h"
#include "engine/scene/time.h"

namespace Vosk::Tools::Monitoring {

std::string FPSDisplay::FormatText(float smoothedDeltaTime) {
    // Before any frame the smoothed time is 0; show 0 fps rather than an infinite rate.
    const float fps = smoothedDeltaTime > 0.0f ? 1.0f / smoothedDeltaTime : 0.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", smoothedDeltaTime * 1000.0f, fps);
    return text;
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the newest frame time: from 0, steady frames of 0.02 s give
    // 0.002, then 0.0038.
    deltaTime += (engine::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

void FPSDisplay::OnGUI() {
    const int w = engine::Screen::Width();
    // A height of 1080 gives 2160 / 75 = 28.
    const int size = FontSize(engine::Screen::Height());
    engine::Gui::Label(engine::Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(size)},
                       FormatText(deltaTime), size, m_color, engine::TextAnchor::UpperLeft);
}

}  // namespace Vosk::Tools::Monitoring
