#pragma once
// A fill gauge that eases towards its value frame by frame, with optional labels for the current and the
// next level. Parts: "frontGauge" (frame), "contentGauge" (filled image), "startText", "goalText".
#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Vosk::UI {

class Gauge : public engine::ComponentOf<Gauge> {
public:
    float m_easing = 0.15f;  // share of the remaining distance covered per frame

    // Clamps `ratio` to 0..1 and eases towards it (at once when `instant`).
    void SetValue(float ratio, bool instant);
    // Empty, at once.
    void Reset();
    void SetColors(const engine::Color& background, const engine::Color& progress,
                   const engine::Color& labels);
    // Start label `level`, goal label `level` + 1, two digits at least (7 -> "07").
    void SetLevel(int level);

    float DestinationValue() const { return m_destinationValue; }
    float CurrentValue() const { return m_currentValue; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Repaint();

    engine::Ref<engine::Image> m_background;
    engine::Ref<engine::Image> m_progress;
    engine::Ref<engine::Text> m_labelStart;
    engine::Ref<engine::Text> m_labelGoal;
    float m_destinationValue = 0.0f;
    float m_currentValue = 0.0f;
};

}  // namespace Vosk::UI
