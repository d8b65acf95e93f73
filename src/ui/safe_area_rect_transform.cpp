/*
 * Turns the safe area into anchors, as fractions of the screen, when the area, size or orientation
 * differs from the last one seen. Refresh stores the new size before ApplySafeArea, which divides
 * by it.
 */
#include "ui/safe_area_rect_transform.h"

#include "engine/ui/rect_transform.h"

namespace Vosk::UI {

void SafeAreaRectTransform::Refresh() {
    const engine::Rect area = engine::Screen::SafeArea();
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    const ScreenOrientation orientation = OrientationOf(width, height);
    if (area == m_lastSafeArea && width == m_lastScreenWidth && height == m_lastScreenHeight &&
        orientation == m_lastOrientation)
        return;
    m_lastScreenWidth = width;
    m_lastScreenHeight = height;
    m_lastOrientation = orientation;
    ApplySafeArea(area);
}

void SafeAreaRectTransform::ApplySafeArea(const engine::Rect& area) {
    if (!m_panel) m_panel.Reset(GetComponent<engine::RectTransform>());
    // Stored ahead of the checks below, so an area that cannot be applied is not tried again until
    // something changes.
    m_lastSafeArea = area;
    if (m_lastScreenWidth <= 0 || m_lastScreenHeight <= 0) return;
    const float w = static_cast<float>(m_lastScreenWidth);
    const float h = static_cast<float>(m_lastScreenHeight);
    // On a 1000 by 2000 screen, an area at (0, 100) of 1000 by 1800 gives the anchors (0, 0.05)
    // and (1, 0.95).
    const engine::Vector2 anchorMin{area.X / w, area.Y / h};
    const engine::Vector2 anchorMax{(area.X + area.Width) / w, (area.Y + area.Height) / h};
    if (anchorMin.x < 0 || anchorMin.y < 0 || anchorMax.x < 0 || anchorMax.y < 0) return;
    if (engine::RectTransform* panel = m_panel.Get()) panel->SetAnchors(anchorMin, anchorMax);
}

}  // namespace Vosk::UI
