/*
 * Fits the root rectangle of a UI tree to the screen and works out how many pixels one canvas unit
 * takes. Enabling and disabling register the canvas with the world's UiSystem; UpdateRoot writes
 * the scale factor, the RectTransform fields and the Transform together, so they agree with each
 * other. The safe-area helpers are static and change no canvas.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

// Blending logarithms makes half and double cancel out. A 1080x960 screen against 1080x1920 gives
// logs 0 and -1; match 0.5 blends them to -0.5, a factor of about 0.71. A size of zero or less
// gives 1, since it has no usable logarithm.
float Canvas::ComputeScaleFactor(const Vector2& screen, const Vector2& reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    const float m = Math::Clamp01(match);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(Math::Lerp(logWidth, logHeight, m));
}

bool Canvas::SafeAreaAnchors(const Rect& safeArea, const Vector2& screenSize, Vector2& anchorMin,
                             Vector2& anchorMax) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return false;
    const Vector2 min{safeArea.X / screenSize.x, safeArea.Y / screenSize.y};
    const Vector2 max{(safeArea.X + safeArea.Width) / screenSize.x,
                      (safeArea.Y + safeArea.Height) / screenSize.y};
    if (min.x < 0 || min.y < 0 || max.x < 0 || max.y < 0) return false;
    anchorMin = min;
    anchorMax = max;
    return true;
}

bool Canvas::SafeAreaAnchors(Vector2& anchorMin, Vector2& anchorMax) {
    if (!World::Current()) return false;
    return SafeAreaAnchors(Screen::SafeArea(),
                           {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())},
                           anchorMin, anchorMax);
}

RectTransform* Canvas::GetRectTransform() const {
    return GetGameObject()->GetComponent<RectTransform>();
}

void Canvas::Awake() {
    if (!GetRectTransform()) GetGameObject()->AddComponent<RectTransform>();
    GetRectTransform()->m_drivenByCanvas = true;
}

void Canvas::OnEnable() {
    if (World* world = GetWorld()) world->GetSystem<UiSystem>().RegisterCanvas(this);
}

void Canvas::OnDisable() {
    if (World* world = GetWorld()) {
        if (UiSystem* ui = world->FindSystem<UiSystem>()) ui->UnregisterCanvas(this);
    }
}

void Canvas::UpdateRoot() {
    RectTransform* rt = GetRectTransform();
    if (!rt) rt = GetGameObject()->AddComponent<RectTransform>();
    rt->m_drivenByCanvas = true;
    World* world = GetWorld();
    const ApplicationState* app = world ? &world->GetApplication() : nullptr;
    const Vector2 screen =
        app ? Vector2(static_cast<float>(app->ScreenWidth), static_cast<float>(app->ScreenHeight))
            : ReferenceResolution;
    m_scaleFactor = ComputeScaleFactor(screen, ReferenceResolution, MatchWidthOrHeight);
    // The fields are written directly because m_drivenByCanvas makes ApplyLayout skip this
    // rectangle. The centred pivot goes to the middle of the screen: 540x960 pixels at factor 0.5
    // give 1080x1920 units, which the scale below brings back to 540x960 pixels starting at the
    // origin.
    rt->m_anchorMin = rt->m_anchorMax = {0, 0};
    rt->m_pivot = {0.5f, 0.5f};
    rt->m_sizeDelta = screen / m_scaleFactor;
    rt->m_anchoredPosition = {0, 0};
    Transform* t = GetGameObject()->GetTransform();
    t->SetLocalRotation(Math::Identity);
    t->SetLocalScale({m_scaleFactor, m_scaleFactor, 1.0f});
    t->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
}

}  // namespace engine
