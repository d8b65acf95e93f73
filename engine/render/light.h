#pragma once
// The scene's directional light (it shines along its transform's forward) and the global look
// settings: ambient, fog and sky colours.
#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"

namespace engine {

class Light : public ComponentOf<Light> {
public:
    Color LightColor{1.0f, 0.96f, 0.89f, 1.0f};
    float Intensity = 1.0f;
    bool Shadows = true;
    float ShadowStrength = 0.6f;  // 0: no darkening, 1: shadowed areas get ambient only

    Vector3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    RegisteredFlag m_registered;
};

struct RenderSettings {
    Color AmbientColor{0.45f, 0.47f, 0.52f, 1.0f};
    bool Fog = true;
    Color FogColor{0.78f, 0.86f, 0.94f, 1.0f};
    float FogStart = 60.0f;  // world units from the camera
    float FogEnd = 220.0f;
    Color SkyTopColor{0.30f, 0.52f, 0.86f, 1.0f};
    Color SkyHorizonColor{0.78f, 0.86f, 0.94f, 1.0f};
    Color SkyBottomColor{0.55f, 0.60f, 0.66f, 1.0f};
    float ShadowDistance = 60.0f;  // world units from the camera within which shadows are drawn
    // Whether scenery that asks for it (an arena's outer ring, when it starts) is merged by
    // StaticBatching. Off: a merged mesh can only be culled whole, and in a 20-car match frame at
    // 1280x720 that drew 18.7k triangles instead of 12.7k for 12 fewer draw calls, at the same cost.
    bool RuntimeStaticBatching = false;
};

}  // namespace engine
