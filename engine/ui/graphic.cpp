/*
 * Holds what drawable UI components share: the lookup of their rectangle, a rectangular hit test
 * and the final vertex colour.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Graphic::Graphic(const Graphic& other)
    : Component(other),
      m_color(other.m_color),
      m_stateTint(Color::White()),  // state belongs to the live button, not to the copy
      m_raycastTarget(other.m_raycastTarget) {}

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject() ? GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect Graphic::GetLocalRect() const {
    const RectTransform* rt = GetRectTransform();
    return rt ? rt->GetRect() : Rect{};
}

bool Graphic::HitTest(const Vector2& p, const Rect& localRect) const {
    return localRect.Contains(p.x, p.y);
}

// Multiplies channel by channel, alpha too: a colour alpha of 0.5 under a tint alpha of 0.5 gives
// 0.25.
Color Graphic::DrawColor() const {
    return {m_color.r * m_stateTint.r, m_color.g * m_stateTint.g, m_color.b * m_stateTint.b,
            m_color.a * m_stateTint.a};
}

}  // namespace engine
