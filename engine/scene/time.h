#pragma once
// Frame clock of the current World. Inside FixedUpdate DeltaTime() is the fixed step.
namespace engine {

struct TimeState {
    float DeltaTime = 0.0f;          // scaled frame time
    float UnscaledDeltaTime = 0.0f;  // real frame time handed to World::Step
    float FixedDeltaTime = 0.02f;
    float TimeScale = 1.0f;
    double GameTime = 0.0;          // sum of scaled frame times (the fixed clock while in a fixed step)
    double FixedTime = 0.0;         // sum of fixed steps taken
    double UnscaledTime = 0.0;      // sum of real frame times: real time since start
    float MaximumDeltaTime = 0.1f;  // scaled time per frame is capped to this (at most 5 fixed steps)
    long long FrameCount = 0;
    bool InFixedStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Game time in seconds (scaled); the fixed clock inside FixedUpdate.
    static float GameTime();
    static float UnscaledTime();
    static float RealtimeSinceStartup();
    static long long FrameCount();
};

}  // namespace engine
