/*
 * Picks one of two stored placements each frame by comparing screen width with height. Awake has
 * to record the portrait placement before the first Refresh, because applying the landscape one
 * overwrites the rectangle it is read from.
 */
#include "ui/orientation_layout.h"

#include "engine/scene/application.h"
#include "engine/ui/rect_transform.h"

namespace Vosk::UI {

void OrientationLayout::Awake() {
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        m_portrait = {rect->GetAnchorMin(), rect->GetAnchorMax(),        rect->GetPivot(),
                      rect->GetSizeDelta(), rect->GetAnchoredPosition(), GetTransform()->GetLocalScale().x};
    }
}

void OrientationLayout::Refresh() {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    if (width <= 0 || height <= 0) return;
    const ScreenOrientation orientation = SafeAreaRectTransform::OrientationOf(width, height);
    // m_applied starts as AutoRotation, which OrientationOf never returns, so the first usable
    // screen size gets past this test and applies a placement.
    if (orientation == m_applied) return;
    m_applied = orientation;
    Apply(orientation == ScreenOrientation::Landscape ? m_landscape : m_portrait);
}

void OrientationLayout::Apply(const RectPlacement& p) {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    rect->Set(p.AnchorMin, p.AnchorMax, p.Pivot, p.Size, p.Position);
    GetTransform()->SetLocalScale(engine::Vector3(p.Scale));
}

}  // namespace Vosk::UI
