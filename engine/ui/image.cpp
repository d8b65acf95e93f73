/*
 * Turns an image's settings into mesh geometry in local space. Populate fits the rectangle to the
 * sprite's aspect, then takes one of three ways: a radial fan, nine rounded cells or one plain
 * rectangle. Horizontal and vertical fills only shrink the cut rectangle, so they combine with
 * rounded corners, while a partial radial fill returns before the corner radius is looked at.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

// NaN and infinities become 0, an empty gauge, because comparisons with NaN make a clamp alone
// unreliable.
void Image::SetFillAmount(float amount) {
    m_fillAmount = std::isfinite(amount) ? Math::Clamp01(amount) : 0.0f;
}

Rect Image::DrawRect(Rect r) const {
    if (!m_preserveAspect || m_sprite.Aspect <= 0 || r.Width <= 0 || r.Height <= 0) return r;
    const float rectAspect = r.Width / r.Height;
    // The rectangle is too wide for the sprite, so the height stays and the width shrinks around
    // the centre: 200x100 with aspect 1 becomes 100x100, moved 50 to the right.
    if (rectAspect > m_sprite.Aspect) {
        const float w = r.Height * m_sprite.Aspect;
        r.X += (r.Width - w) * 0.5f;
        r.Width = w;
    } else {
        const float h = r.Width / m_sprite.Aspect;
        r.Y += (r.Height - h) * 0.5f;
        r.Height = h;
    }
    return r;
}

void Image::Populate(UiMesh& mesh) const {
    const Color color = DrawColor();
    if (color.a * mesh.GetAlpha() <= 0.0f) return;
    const Rect r = DrawRect(mesh.LocalRect());
    if (r.Width <= 0 || r.Height <= 0) return;
    const bool filled = m_type == ImageType::Filled;
    if (filled && m_fillAmount <= 0.0f) return;

    const UiAtlas& atlas = UiAtlas::Get();
    const Texture* texture = m_sprite.Image;
    Rect uv = m_sprite.Uv;
    if (!texture) {
        const Sprite white = atlas.WhiteSprite();
        texture = white.Image;
        uv = white.Uv;
    }

    if (filled && m_fillMethod == FillMethod::Radial360 && m_fillAmount < 1.0f) {
        AddRadial(mesh, r, uv, color);
        return;
    }
    // r and uv stay whole and only cut shrinks, so a fill reveals the picture instead of squeezing
    // it. Width 200 at 0.25 from the right gives a cut 50 wide, starting at r.X + 150.
    Rect cut = r;
    if (filled && m_fillAmount < 1.0f) {
        if (m_fillMethod == FillMethod::Horizontal) {
            cut.Width = r.Width * m_fillAmount;
            if (m_fillOrigin == 1) cut.X = r.X + r.Width - cut.Width;
        } else {
            cut.Height = r.Height * m_fillAmount;
            if (m_fillOrigin == 1) cut.Y = r.Y + r.Height - cut.Height;
        }
    }
    if (m_cornerRadius > 0.0f) {
        AddRounded(mesh, r, color, cut);
    } else {
        mesh.AddRectClipped(texture, r, uv, color, cut);
    }
}

void Image::AddRounded(UiMesh& mesh, const Rect& r, const Color& color, const Rect& cut) const {
    // When the radius reaches half a side, the middle cells along that side have no extent left
    // and are skipped below.
    const float radius = std::min({m_cornerRadius, r.Width * 0.5f, r.Height * 0.5f});
    const Sprite disc = UiAtlas::Get().DiscSprite();
    const Rect& d = disc.Uv;
    const float xs[4] = {r.X, r.X + radius, r.X + r.Width - radius, r.X + r.Width};
    const float ys[4] = {r.Y, r.Y + radius, r.Y + r.Height - radius, r.Y + r.Height};
    // The two middle values are equal, so edge and centre cells stretch the middle of the disc,
    // and only the corner cells each sample a quarter of it.
    const float us[4] = {d.X, d.X + d.Width * 0.5f, d.X + d.Width * 0.5f, d.X + d.Width};
    // v runs downward: the bottom row of the rectangle samples the bottom of the disc.
    const float vs[4] = {d.Y + d.Height, d.Y + d.Height * 0.5f, d.Y + d.Height * 0.5f, d.Y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.Width <= 0 || cell.Height <= 0) continue;
            const Rect cellUv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            mesh.AddRectClipped(disc.Image, cell, cellUv, color, cut);
        }
    }
}

void Image::AddRadial(UiMesh& mesh, const Rect& r, const Rect& uv, const Color& color) const {
    static const Vector2 c_starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Vector2 start = c_starts[std::clamp(m_fillOrigin, 0, 3)];
    const float sign = m_fillClockwise ? -1.0f : 1.0f;  // clockwise turns the negative way with y up
    const float total = m_fillAmount * 2.0f * Math::Pi;
    const float step = Math::Pi * 0.25f;  // every corner and edge middle of the square is a split point

    // Turns the start direction by the angle, then divides by the larger component to push it out
    // to the square. From the bottom, 45 degrees clockwise gives (-0.71, -0.71) and so the corner
    // (-1, -1).
    const auto point = [&](float angle) {
        const float c = std::cos(sign * angle), s = std::sin(sign * angle);
        Vector2 dir{start.x * c - start.y * s, start.x * s + start.y * c};
        const float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
        return dir / m;  // on the border of the -1..1 square
    };
    const auto emit = [&](const Vector2& p) {
        const Vector2 local{r.X + (p.x + 1.0f) * 0.5f * r.Width, r.Y + (p.y + 1.0f) * 0.5f * r.Height};
        const Vector2 tex{uv.X + uv.Width * (p.x + 1.0f) * 0.5f,
                          uv.Y + uv.Height * (1.0f - (p.y + 1.0f) * 0.5f)};
        return mesh.AddVertex(local, tex, color);
    };

    mesh.BeginShape(m_sprite.Image, 11);  // null: the atlas, whose white block `uv` names
    const uint32_t center = emit({0, 0});
    uint32_t previous = emit(point(0));
    for (int k = 1; k <= 8; ++k) {
        // The last step is cut short at the fill: 0.3 is 108 degrees, so the border points lie at
        // 0, 45, 90 and 108 and make three triangles.
        const float angle = std::min(k * step, total);
        const uint32_t next = emit(point(angle));
        // Keep counter-clockwise winding on screen whatever the fill direction.
        if (m_fillClockwise) {
            mesh.AddTriangle(center, next, previous);
        } else {
            mesh.AddTriangle(center, previous, next);
        }
        previous = next;
        if (angle >= total) break;
    }
}

}  // namespace engine
