#pragma once
// Shared fixture: a fresh World per test with in-memory preferences, a fixed seed and null backends.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/log.h"
#include "engine/scene/world.h"

namespace derby::test {

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : m_world(std::make_unique<engine::World>(engine::WorldOptions{})) {}

    engine::World& World() { return *m_world; }
    // One frame at 60 Hz (or the given frame time).
    void StepFrame(float frameTime = 1.0f / 60.0f) { m_world->Step(frameTime); }
    void StepFrames(int frames, float frameTime = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(frameTime);
    }
    void StepSeconds(float seconds, float frameTime = 1.0f / 60.0f) {
        m_world->StepSeconds(seconds, frameTime);
    }

    engine::LogCapture m_log;
    std::unique_ptr<engine::World> m_world;
};

}  // namespace derby::test
