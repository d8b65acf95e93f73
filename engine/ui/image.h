#pragma once
// A coloured, optionally textured rectangle: plain, rounded (bold arcade buttons: corners cut from the
// atlas disc, nine quads), or filled (horizontal, vertical or radial-360 gauges and timers).
#include "engine/ui/graphic.h"
#include "engine/ui/ui_atlas.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top;
// Radial360 0 bottom / 1 right / 2 top / 3 left.
using FillOrigin = int;

class Image : public ComponentOf<Image, Graphic> {
public:
    // Texture and its part; a default sprite is plain colour.
    const Sprite& GetSprite() const { return m_sprite; }
    void SetSprite(const Sprite& sprite) { m_sprite = sprite; }

    ImageType GetType() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    FillOrigin GetFillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { m_fillOrigin = origin; }
    bool IsFillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }
    // 0..1 (clamped); used when the type is Filled.
    float GetFillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

    // Fits the sprite's aspect inside the rectangle, centred.
    bool GetPreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }
    // Rounded corners, in canvas units (clamped to half the shorter side); 0: square corners.
    float GetCornerRadius() const { return m_cornerRadius; }
    void SetCornerRadius(float radius) { m_cornerRadius = radius < 0 ? 0 : radius; }

    void Populate(UiMesh& mesh) const override;

private:
    Rect DrawRect(Rect r) const;
    void AddRounded(UiMesh& mesh, const Rect& r, const Color& color, const Rect& cut) const;
    void AddRadial(UiMesh& mesh, const Rect& r, const Rect& uv, const Color& color) const;

    Sprite m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = 0;
    bool m_fillClockwise = true;
    float m_fillAmount = 1.0f;
    bool m_preserveAspect = false;
    float m_cornerRadius = 0.0f;
};

}  // namespace engine
