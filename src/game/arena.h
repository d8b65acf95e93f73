#pragma once
// Root component of every arena: the playable radius around its origin and the radius of the circle
// the cars are spawned on. On start it hands its outer scenery ("Outside") to the renderer's static
// batching so that the many still meshes around the ring draw as a few, when both its own
// m_runtimeStaticBatching and its world's render settings (RenderSettings::RuntimeStaticBatching) ask
// for it.
#include "engine/scene/component.h"

class Arena : public engine::ComponentOf<Arena> {
public:
    static constexpr const char* c_outsideChildName = "Outside";

    float m_radius = 100.0f;
    float m_spawnRadius = 80.0f;
    bool m_runtimeStaticBatching = true;

    float Radius() const { return m_radius; }
    float SpawnRadius() const { return m_spawnRadius; }

protected:
    void Start() override;

private:
    // Combines the still meshes under the direct child "Outside", when there is one.
    void CombineOutsideMeshes();
};
