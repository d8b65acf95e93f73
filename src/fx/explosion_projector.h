#pragma once
// The pooled scorch mark (pool id "explosion_projector") left under an exploded car: a dark decal that
// projects straight down with a random spin. It stays until the level's node is cleaned up.
#include "core/pool/poolable.h"

class ExplosionProjector : public engine::ComponentOf<ExplosionProjector, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_poolId = "explosion_projector";

    ExplosionProjector() { m_poolId = c_poolId; }
    ExplosionProjector(const ExplosionProjector& other) : ComponentOf(other) {}

    // World rotation (90, r, 0) degrees with r uniform in 0..360: facing down, randomly spun.
    void PoolInit() override;
};
