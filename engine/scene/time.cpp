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
    State().TimeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::GameTime() {
    return static_cast<float>(State().InFixedStep ? State().FixedTime : State().GameTime);
}
float Time::UnscaledTime() {
    return static_cast<float>(State().UnscaledTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(State().UnscaledTime);
}
long long Time::FrameCount() {
    return State().FrameCount;
}

}  // namespace engine
