#pragma once
// The screen-space canvas: the root of a UI tree. Its rectangle covers the screen; its children are laid
// out in canvas units, which are screen pixels divided by the scale factor. The scale factor follows the
// reference resolution like a canvas scaler: a blend (in log space) of the width and height ratios, so a
// layout authored for 1080x1920 fits 540x960 portrait and landscape screens alike.
#include "engine/base/math.h"
#include "engine/scene/application.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

class Canvas : public ComponentOf<Canvas> {
public:
    Vector2 ReferenceResolution{1080.0f, 1920.0f};
    // 0: match the width ratio, 1: match the height ratio, in between: a geometric blend.
    float MatchWidthOrHeight = 0.5f;
    // Canvases draw in ascending order (ties: the order they were enabled).
    int SortOrder = 0;

    // Pixels per canvas unit for a screen size.
    static float ComputeScaleFactor(const Vector2& screen, const Vector2& reference, float match);
    // As of the last layout.
    float ScaleFactor() const { return m_scaleFactor; }
    // Sets the root rectangle from the current screen size (done by the UI system every frame).
    void UpdateRoot();
    RectTransform* GetRectTransform() const;
    // Anchors (fractions of the screen) that cover `safeArea` (pixels) on a screen of `screenSize`, for a
    // panel that keeps clear of notches and rounded corners. False, leaving the outputs untouched, when
    // the screen has no size or the area starts below zero.
    static bool SafeAreaAnchors(const Rect& safeArea, const Vector2& screenSize, Vector2& anchorMin,
                                Vector2& anchorMax);
    // The same for the current screen (Screen::SafeArea() on Screen::Width() x Screen::Height()).
    static bool SafeAreaAnchors(Vector2& anchorMin, Vector2& anchorMax);
    // Screen pixels to canvas units and back (positions relative to the bottom-left corner).
    Vector2 ScreenToCanvas(const Vector2& screen) const { return screen / m_scaleFactor; }
    Vector2 CanvasToScreen(const Vector2& canvas) const { return canvas * m_scaleFactor; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_scaleFactor = 1.0f;
};

}  // namespace engine
