#pragma once
// On-screen frame time: "<ms> ms (<fps> fps)" at the top left of the overlay, smoothed over frames.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/component.h"

namespace Vosk::Tools::Monitoring {

class FPSDisplay : public engine::ComponentOf<FPSDisplay> {
public:
    // Smoothed unscaled frame time in seconds (exponential, weight 0.1 per frame); 0 at start.
    float deltaTime = 0.0f;
    engine::Color m_color;

    // "12.3 ms (81 fps)" for a smoothed frame time in seconds; the fps reads 0 before the first frame.
    static std::string FormatText(float smoothedDeltaTime);
    // Font size and label height for a screen `screenHeight` pixels high: (h * 2) / 75, integer division.
    static int FontSize(int screenHeight) { return (screenHeight * 2) / 75; }

protected:
    void Update() override;
    void OnGUI() override;
};

}  // namespace Vosk::Tools::Monitoring
