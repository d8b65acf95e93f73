#pragma once
// A panel that keeps its rectangle inside the screen's safe area (clear of notches and rounded
// corners), re-fitting whenever the safe area, the screen size or the orientation changes.
#include "engine/scene/application.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RectTransform;
}

namespace Vosk::UI {

enum class ScreenOrientation { AutoRotation, Portrait, Landscape };

class SafeAreaRectTransform : public engine::ComponentOf<SafeAreaRectTransform> {
public:
    // The orientation of a screen of that size (square counts as portrait).
    static ScreenOrientation OrientationOf(int width, int height) {
        return width > height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
    }

protected:
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
    void ApplySafeArea(const engine::Rect& area);

    engine::Ref<engine::RectTransform> m_panel;
    engine::Rect m_lastSafeArea{0, 0, 0, 0};
    int m_lastScreenWidth = 0;
    int m_lastScreenHeight = 0;
    ScreenOrientation m_lastOrientation = ScreenOrientation::AutoRotation;
};

}  // namespace Vosk::UI
