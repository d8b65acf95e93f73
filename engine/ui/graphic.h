#pragma once
// Base of everything the canvas draws (Image, Text, UIParticleSystem): a colour, a raycast-target flag and
// the geometry it adds to the frame's screen batches. Derive through ComponentOf<Derived, Graphic>.
#include "engine/base/color.h"
#include "engine/scene/application.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic& other);

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float GetAlpha() const { return m_color.a; }
    void SetAlpha(float alpha) { m_color.a = alpha; }
    // Hit by pointer raycasts (and so blocks what lies below it).
    bool IsRaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }
    // Multiplier applied over the colour by a Button's state (pressed, disabled); white when none.
    const Color& GetStateTint() const { return m_stateTint; }
    void SetStateTint(const Color& tint) { m_stateTint = tint; }

    // The RectTransform of this object (null when it has none).
    RectTransform* GetRectTransform() const;
    // Local rectangle (pivot at 0,0) the graphic fills; empty without a RectTransform.
    Rect GetLocalRect() const;

    // Adds this graphic's triangles in local space; `mesh` carries the world matrix, alpha, clip and the
    // local rectangle laid out this frame.
    virtual void Populate(UiMesh& mesh) const = 0;
    // Whether a point in local space hits the graphic laid out in `localRect` (the rectangle by default).
    virtual bool HitTest(const Vector2& localPoint, const Rect& localRect) const;

protected:
    // Colour with the state tint, ready for vertices (the mesh adds the group alpha).
    Color DrawColor() const;

private:
    Color m_color = Color::White();
    Color m_stateTint = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace engine
