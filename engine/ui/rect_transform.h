#pragma once
// Rectangle layout of a UI object inside its parent's rectangle (anchors, pivot, size, anchored position).
// Units are canvas units; the canvas scales them to screen pixels. The object's Transform carries the
// result: its local position is the pivot's place in the parent, its local scale and rotation apply around
// the pivot. Moving the Transform directly (SetPosition, a position tween) is taken back into the anchored
// position at the next layout, so both ways of placing an object agree.
#include "engine/base/math.h"
#include "engine/scene/application.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform : public ComponentOf<RectTransform> {
public:
    // Anchors as fractions of the parent's rectangle (0,0 bottom left .. 1,1 top right).
    Vector2 GetAnchorMin() const { return m_anchorMin; }
    Vector2 GetAnchorMax() const { return m_anchorMax; }
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    // Pivot as a fraction of this rectangle; scale and rotation turn around it.
    Vector2 GetPivot() const { return m_pivot; }
    void SetPivot(const Vector2& v);
    // Size added to the span of the anchors (the plain size when both anchors are equal).
    Vector2 GetSizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vector2& v);
    // Pivot position relative to the anchors' reference point.
    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 GetOffsetMin() const;
    Vector2 GetOffsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // One call for the common set-up.
    void Set(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot,
             const Vector2& sizeDelta, const Vector2& anchoredPosition);
    // Stretches over the whole parent with the given insets (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // This rectangle in its own local space (the pivot at 0,0), from the parent's current rectangle.
    Rect GetRect() const;
    // The same for a given parent rectangle (the layout pass knows it already).
    Rect RectIn(const Rect& parentRect) const;
    Vector2 GetSize() const;
    // World corners in screen pixels: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Axis-aligned bounds of the world corners, in screen pixels.
    Rect GetWorldRect() const;
    // Screen point (pixels, origin bottom left) to this rectangle's local space; false when the
    // transform cannot be inverted (zero scale).
    bool ScreenPointToLocal(const Vector2& screenPoint, Vector2& local) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // Writes the Transform's local position from the anchors and the parent's rectangle (done by the UI
    // system every frame before hit testing and drawing; call it after changing a parent's size when the
    // result is needed at once).
    void ApplyLayout();
    // The same with the parent's local rectangle already known.
    void ApplyLayout(const Rect& parentRect);
    // The canvas drives its own root rectangle; layout then leaves its Transform alone.
    bool IsDrivenByCanvas() const { return m_drivenByCanvas; }

private:
    friend class Canvas;
    Rect ParentRect() const;
    // Takes a Transform moved from outside back into the anchored position.
    Vector2 AbsorbedAnchoredPosition() const;
    void Absorb();
    Vector2 AnchorReference(const Rect& parentRect) const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_anchoredPosition{0.0f};
    Vector2 m_writtenPosition{0.0f};  // the local position the last layout wrote
    bool m_hasWritten = false;
    bool m_drivenByCanvas = false;
};

}  // namespace engine
