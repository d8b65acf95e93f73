/*
 * Serves the current World's clock through static getters; while a fixed step runs, the delta and
 * the game time come from the fixed clock instead.
 */
#include "engine/scene/time.h"

#include "engine/scene/world.h"

namespace engine {
namespace {
TimeState& State() {
    return World::Current()->GetTime();
}
}  // namespace

float Time::DeltaTime() {
    return State().InFixedStep ? State().FixedDeltaTime : State().DeltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().UnscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return State().FixedDeltaTime;
}
float Time::TimeScale() {
    return State().TimeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative and NaN scales stop time rather than running it backwards or poisoning the clocks.
    State().TimeScale = scale > 0.0f ? scale : 0.0f;
}
float Time::GameTime() {
    // The clocks are kept as doubles and narrowed to float only on return, so this rounding does
    // not feed back into them.
    return static_cast<float>(State().InFixedStep ? State().FixedTime : State().GameTime);
}
float Time::UnscaledTime() {
    return static_cast<float>(State().UnscaledTime);
}
float Time::RealtimeSinceStartup() {
    // Reads the same clock as UnscaledTime, so the time scale does not affect it.
    return static_cast<float>(State().UnscaledTime);
}
long long Time::FrameCount() {
    return State().FrameCount;
}

}  // namespace engine
