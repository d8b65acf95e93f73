/*
 * Keeps the context pointer in a slot of each world, so two worlds can hold different rounds, and
 * falls back to one shared default object.
 */
#include "core/match_context.h"

#include "engine/scene/world.h"

namespace {
struct Installed {
    const MatchContext* Context = nullptr;
};
// Holds no data, so one constant can serve all worlds.
const MatchContext c_noRound;
}  // namespace

const MatchContext& MatchContext::Of(engine::World* world) {
    const MatchContext* installed = world ? world->Local<Installed>().Context : nullptr;
    return installed ? *installed : c_noRound;
}

void MatchContext::Install(engine::World& world, const MatchContext* context) {
    world.Local<Installed>().Context = context;
}

Car* MatchContext::ClosestCar(const Car* /*car*/, float& /*distance*/) const {
    return nullptr;
}
