/*
 * Eases a fill image towards a ratio. SetValue stores the destination, Update moves the current
 * value a share of the way each frame, and Repaint writes it to the image. The parts are looked up
 * once in Awake and checked at each use, so a gauge with missing children still keeps its values.
 * Awake ends by emptying the gauge, so a value set before it is lost.
 */
#include "ui/gauge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Vosk::UI {

namespace {
// Below this the eased value is taken as arrived (the per-frame easing never lands exactly).
constexpr float c_arrived = 1e-4f;

template <typename T>
T* ChildComponent(const engine::Transform* root, const char* path) {
    engine::Transform* child = root->Find(path);
    return child ? child->GetGameObject()->GetComponent<T>() : nullptr;
}

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}
}  // namespace

void Gauge::Awake() {
    m_background.Reset(ChildComponent<engine::Image>(GetTransform(), "frontGauge"));
    m_progress.Reset(ChildComponent<engine::Image>(GetTransform(), "contentGauge"));
    m_labelStart.Reset(ChildComponent<engine::Text>(GetTransform(), "startText"));
    m_labelGoal.Reset(ChildComponent<engine::Text>(GetTransform(), "goalText"));
    Reset();
}

void Gauge::Reset() {
    m_destinationValue = 0.0f;
    m_currentValue = 0.0f;
    Repaint();
}

void Gauge::SetValue(float ratio, bool instant) {
    // NaN, as from 0/0, would pass through std::clamp unchanged and never equal the current value,
    // leaving Update easing without end; it counts as empty instead.
    m_destinationValue = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    if (instant) m_currentValue = m_destinationValue;
    Repaint();
}

void Gauge::Update() {
    if (m_currentValue == m_destinationValue) return;
    m_currentValue += (m_destinationValue - m_currentValue) * m_easing;
    // With the default easing a move from 0 to 1 runs 0.15, 0.2775 and so on. Snapping makes both
    // values equal, which lets the test at the top end the repaints.
    if (std::fabs(m_destinationValue - m_currentValue) < c_arrived) m_currentValue = m_destinationValue;
    Repaint();
}

void Gauge::Repaint() {
    if (engine::Image* fill = m_progress.Get()) fill->SetFillAmount(m_currentValue);
}

void Gauge::SetColors(const engine::Color& background, const engine::Color& progress,
                      const engine::Color& labels) {
    if (engine::Image* frame = m_background.Get()) frame->SetColor(background);
    if (engine::Image* fill = m_progress.Get()) fill->SetColor(progress);
    if (engine::Text* start = m_labelStart.Get()) start->SetColor(labels);
    if (engine::Text* goal = m_labelGoal.Get()) goal->SetColor(labels);
}

void Gauge::SetLevel(int level) {
    if (engine::Text* start = m_labelStart.Get()) start->SetText(TwoDigits(level));
    if (engine::Text* goal = m_labelGoal.Get()) goal->SetText(TwoDigits(level + 1));
}

}  // namespace Vosk::UI
