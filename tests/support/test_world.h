#pragma once
// Shared fixture: a fresh World per test with in-memory preferences, a fixed seed and null backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"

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

    // Replaces the world's input with a script (by frames or by seconds) and returns it to fill.
    engine::ScriptedInput& ScriptInput(
        engine::ScriptedInput::Clock clock = engine::ScriptedInput::Clock::Frames) {
        auto script = std::make_unique<engine::ScriptedInput>(clock);
        engine::ScriptedInput& ref = *script;
        m_world->SetInputSource(std::move(script));
        return ref;
    }
    // Replaces the in-memory preferences with ones stored in `file` (loaded now, as at start-up).
    engine::Prefs& UsePrefsFile(const std::filesystem::path& file) {
        m_world->SetPrefs(std::make_unique<engine::Prefs>(file));
        return m_world->GetPrefs();
    }

    engine::LogCapture m_log;
    std::unique_ptr<engine::World> m_world;
};

}  // namespace derby::test
