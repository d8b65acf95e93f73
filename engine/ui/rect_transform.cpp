/*
 * Places a rectangle inside its parent's from anchors, pivot, size and offset, and writes the
 * outcome to the Transform's local position. The Transform can also be moved directly, so
 * m_writtenPosition remembers the last layout's output and Absorb adds the difference to the
 * anchored position. Setters therefore absorb, change their fields, then call ApplyLayout. The
 * final size isn't stored: GetRect computes it through the parents on each call. For a rectangle
 * driven by a canvas, ApplyLayout leaves the Transform alone.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

void RectTransform::SetAnchorMin(const Vector2& v) {
    Absorb();
    m_anchorMin = v;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    Absorb();
    m_anchorMax = v;
    ApplyLayout();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    Absorb();
    m_anchorMin = min;
    m_anchorMax = max;
    ApplyLayout();
}
void RectTransform::SetPivot(const Vector2& v) {
    Absorb();
    m_pivot = v;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    Absorb();
    m_sizeDelta = v;
    ApplyLayout();
}
Vector2 RectTransform::GetAnchoredPosition() const {
    return AbsorbedAnchoredPosition();
}
// Absorbing first matters even though the value is replaced: otherwise ApplyLayout would find the
// earlier outside move and add it to v.
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    Absorb();
    m_anchoredPosition = v;
    ApplyLayout();
}

Vector2 RectTransform::GetOffsetMin() const {
    return AbsorbedAnchoredPosition() - m_sizeDelta * m_pivot;
}
Vector2 RectTransform::GetOffsetMax() const {
    return AbsorbedAnchoredPosition() + m_sizeDelta * (Vector2(1.0f) - m_pivot);
}
void RectTransform::SetOffsetMin(const Vector2& v) {
    Absorb();
    // Moves the lower-left corner and keeps the upper-right one: with pivot 0.5, raising the
    // minimum by 10 takes 10 off the size and shifts the position by 5.
    const Vector2 offset = v - GetOffsetMin();
    m_sizeDelta -= offset;
    m_anchoredPosition += offset * (Vector2(1.0f) - m_pivot);
    ApplyLayout();
}
void RectTransform::SetOffsetMax(const Vector2& v) {
    Absorb();
    const Vector2 offset = v - GetOffsetMax();
    // The position gains the share below the pivot here, which keeps the lower-left corner in
    // place.
    m_sizeDelta += offset;
    m_anchoredPosition += offset * m_pivot;
    ApplyLayout();
}

void RectTransform::Set(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot,
                        const Vector2& sizeDelta, const Vector2& anchoredPosition) {
    Absorb();
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_pivot = pivot;
    m_sizeDelta = sizeDelta;
    m_anchoredPosition = anchoredPosition;
    ApplyLayout();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    Absorb();
    m_anchorMin = {0, 0};
    m_anchorMax = {1, 1};
    // The anchors span the parent, so the size delta is minus the sum of the insets. Left 10 and
    // right 30 with pivot 0.5 give a width delta of -40 and an x position of -10.
    m_sizeDelta = {-(left + right), -(bottom + top)};
    // The pivot sits at its fraction of the inset rectangle.
    m_anchoredPosition = {left * (1.0f - m_pivot.x) - right * m_pivot.x,
                          bottom * (1.0f - m_pivot.y) - top * m_pivot.y};
    ApplyLayout();
}

// Recurses through GetRect up to a canvas root or an object without a RectTransform. The latter
// counts as an empty rectangle, so the anchors have no effect and m_sizeDelta alone is the size.
Rect RectTransform::ParentRect() const {
    const GameObject* go = GetGameObject();
    if (!go) return {};
    const Transform* parent = go->GetTransform()->GetParent();
    if (!parent) return {};
    const RectTransform* parentRect = parent->GetGameObject()->GetComponent<RectTransform>();
    return parentRect ? parentRect->GetRect() : Rect{};
}

Rect RectTransform::GetRect() const {
    return RectIn(m_drivenByCanvas ? Rect{} : ParentRect());
}

// The result is relative to the pivot: a parent 1000 wide, anchors 0 to 1 and a size delta of -40
// give width 960, and with pivot 0.5 X is -480.
Rect RectTransform::RectIn(const Rect& parent) const {
    const Vector2 size = (m_anchorMax - m_anchorMin) * Vector2(parent.Width, parent.Height) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::GetSize() const {
    const Rect r = GetRect();
    return {r.Width, r.Height};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Rect r = GetRect();
    const Transform* t = GetGameObject()->GetTransform();
    const Matrix4 m = t->LocalToWorldMatrix();
    const Vector2 local[4] = {
        {r.X, r.Y}, {r.X, r.Y + r.Height}, {r.X + r.Width, r.Y + r.Height}, {r.X + r.Width, r.Y}};
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector3(m * Vector4(local[i], 0.0f, 1.0f));
}

Rect RectTransform::GetWorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ScreenPointToLocal(const Vector2& screenPoint, Vector2& local) const {
    const Matrix4 m = GetGameObject()->GetTransform()->LocalToWorldMatrix();
    // Only x and y matter on the flat canvas; invert the 2D part (with translation).
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    // A zero scale flattens the matrix, which then has no inverse; local is left unwritten, so
    // check the result before using it.
    if (std::abs(det) < 1e-12f) return false;
    const float px = screenPoint.x - m[3][0], py = screenPoint.y - m[3][1];
    local = {(d * px - b * py) / det, (-c * px + a * py) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    Vector2 local;
    return ScreenPointToLocal(screenPoint, local) && GetRect().Contains(local.x, local.y);
}

// Finds the point between the anchors that the offset counts from. A parent with X -500 and width
// 1000, anchors 0.25 and 0.75 and pivot 0 give -250.
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vector2 parentMin{parentRect.X, parentRect.Y};
    const Vector2 parentSize{parentRect.Width, parentRect.Height};
    const Vector2 anchorMin = parentMin + m_anchorMin * parentSize;
    const Vector2 anchorMax = parentMin + m_anchorMax * parentSize;
    return anchorMin + (anchorMax - anchorMin) * m_pivot;
}

Vector2 RectTransform::AbsorbedAnchoredPosition() const {
    const GameObject* go = GetGameObject();
    if (!m_hasWritten || !go || m_drivenByCanvas) return m_anchoredPosition;
    const Vector3& local = go->GetTransform()->GetLocalPosition();
    // Laid out at 100 and then moved to 130, an anchored position of 20 reads as 50.
    return m_anchoredPosition + (Vector2(local.x, local.y) - m_writtenPosition);
}

void RectTransform::Absorb() {
    m_anchoredPosition = AbsorbedAnchoredPosition();
    if (m_hasWritten && GetGameObject()) {
        const Vector3& local = GetGameObject()->GetTransform()->GetLocalPosition();
        // Taking the current position as the written one makes a second Absorb add nothing.
        m_writtenPosition = {local.x, local.y};
    }
}

void RectTransform::ApplyLayout() {
    if (!GetGameObject() || m_drivenByCanvas) return;
    ApplyLayout(ParentRect());
}

void RectTransform::ApplyLayout(const Rect& parentRect) {
    GameObject* go = GetGameObject();
    if (!go || m_drivenByCanvas) return;
    // Has to run before the new position is written, or a move made on the Transform since the
    // last layout would be lost.
    Absorb();
    Transform* t = go->GetTransform();
    const Vector2 pos = AnchorReference(parentRect) + m_anchoredPosition;
    const Vector3& local = t->GetLocalPosition();
    if (local.x != pos.x || local.y != pos.y) t->SetLocalPosition({pos.x, pos.y, local.z});
    m_writtenPosition = pos;
    m_hasWritten = true;
}

}  // namespace engine
