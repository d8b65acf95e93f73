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
    // Cars the spawn circle was built for, at the spacing the arena was authored with.
    int m_seats = 20;
    bool m_runtimeStaticBatching = true;
    // A living car whose height drops below this has fallen off the arena and is out. Far below the
    // ring by default; an arena with ledges outside its ring that no car can drive back up from sets it
    // just under its floor, so that a car down there is out instead of stranded for the rest of the round.
    float m_fallHeight = -100.0f;

    // Playable radius and spawn circle radius (units), both grown with the arena by FitField.
    float Radius() const { return m_radius * m_fieldScale; }
    float SpawnRadius() const { return m_spawnRadius * m_fieldScale; }
    // Grown with the arena too: FitField scales its height as well.
    float FallHeight() const { return m_fallHeight * m_fieldScale; }
    // Makes room for a field of `cars`: with more than m_seats the whole arena is scaled up uniformly by
    // cars / m_seats, so that the cars on the spawn circle keep the spacing of a full authored field.
    // Call before the arena's first frame (its outer scenery is batched at Start).
    void FitField(int cars);
    float FieldScale() const { return m_fieldScale; }

protected:
    void Start() override;

private:
    float m_fieldScale = 1.0f;
    // Combines the still meshes under the direct child "Outside", when there is one.
    void CombineOutsideMeshes();
};
