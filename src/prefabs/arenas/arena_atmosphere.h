#pragma once
// The look of an arena's air: when the arena starts it sets the world's fog, sky and ambient colours
// so that the far rim fades into the arena's own horizon instead of a neutral haze. Lives on the arena
// root next to Arena.
#include "engine/render/light.h"
#include "engine/scene/component.h"

class ArenaAtmosphere : public engine::ComponentOf<ArenaAtmosphere> {
public:
    engine::Color m_ambient{0.45f, 0.47f, 0.52f, 1.0f};
    engine::Color m_fogColor{0.78f, 0.86f, 0.94f, 1.0f};
    float m_fogStart = 90.0f;  // metres from the camera
    float m_fogEnd = 420.0f;
    engine::Color m_skyTop{0.30f, 0.52f, 0.86f, 1.0f};
    engine::Color m_skyHorizon{0.78f, 0.86f, 0.94f, 1.0f};
    engine::Color m_skyBottom{0.55f, 0.60f, 0.66f, 1.0f};

    // Writes the colours and fog range into the settings (shadows and the fog switch are kept).
    void ApplyTo(engine::RenderSettings& settings) const;

protected:
    void Start() override;
};
