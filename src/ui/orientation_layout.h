#pragma once
// Places its rectangle one way on a portrait screen and another on a landscape one, switching when the
// screen turns. The portrait placement is the rectangle as built; the landscape one is set in data.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "ui/safe_area_rect_transform.h"

namespace Vosk::UI {

struct RectPlacement {
    engine::Vector2 AnchorMin{0.5f, 0.5f};
    engine::Vector2 AnchorMax{0.5f, 0.5f};
    engine::Vector2 Pivot{0.5f, 0.5f};
    engine::Vector2 Size{100.0f, 100.0f};
    engine::Vector2 Position{0.0f, 0.0f};
    float Scale = 1.0f;
};

class OrientationLayout : public engine::ComponentOf<OrientationLayout> {
public:
    RectPlacement m_landscape;

protected:
    void Awake() override;
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
    void Apply(const RectPlacement& placement);

    RectPlacement m_portrait;
    ScreenOrientation m_applied = ScreenOrientation::AutoRotation;
};

}  // namespace Vosk::UI
