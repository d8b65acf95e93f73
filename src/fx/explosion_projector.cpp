/*
 * Gives the mark a new random spin each time PoolInit runs.
 */
#include "fx/explosion_projector.h"

#include "engine/scene/random.h"
#include "engine/scene/transform.h"

void ExplosionProjector::PoolInit() {
    GetTransform()->SetRotation(engine::Math::Euler(90.0f, engine::Random::Range(0.0f, 360.0f), 0.0f));
}
