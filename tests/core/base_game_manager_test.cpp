/*
 * Checks how the game manager starts up, passes on state changes and advances the saved level. The
 * tests add it to a test world, with a state manager or a save store where the case needs one, and
 * step a frame to run its start. A small subclass records the state ids that reach its override,
 * until the object is destroyed and the subscription has to be gone.
 */
#include "core/base_game_manager.h"

#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "support/test_world.h"

namespace {

using Vosk::Core::BaseGameManager;
using Vosk::Core::SaveManager;
using Vosk::Core::StateManager;

class RecordingGameManager : public engine::ComponentOf<RecordingGameManager, BaseGameManager> {
public:
    // Kept in order of arrival and compared as a whole, so an extra or repeated call fails as
    // well.
    std::vector<std::string> Heard;

protected:
    void OnStateChanged(const std::string& stateId) override { Heard.push_back(stateId); }
};

using BaseGameManagerTest = derby::test::WorldTest;

TEST_F(BaseGameManagerTest, StartSetsTheFrameRateAndEntersMenuHeardByTheOverride) {
    StateManager* states = World().CreateGameObject("StateManager")->AddComponent<StateManager>();
    auto* game = World().CreateGameObject("GameManager")->AddComponent<RecordingGameManager>();
    EXPECT_EQ(BaseGameManager::Instance(), game) << "a subclass is reached as the base singleton";
    EXPECT_EQ(states->CurrentState(), "") << "nothing happens before the start step";
    StepFrame();
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(states->CurrentState(), "menu");
    states->ChangeState("garage");
    EXPECT_EQ(game->Heard, (std::vector<std::string>{"menu", "garage"}));

    // Once destroyed it no longer hears anything.
    World().DestroyImmediate(game->GetGameObject());
    EXPECT_FALSE(states->OnStateChanged.HasSubscribers());
    states->ChangeState("game");
    EXPECT_EQ(states->CurrentState(), "game");
}

TEST_F(BaseGameManagerTest, WithoutStateManagerOnlyTheFrameRateIsSet) {
    engine::GameObject* go = World().CreateGameObject("GameManager");
    // Inactive while 30 is written, so the value is in place before the component starts and
    // replaces the 60 seen in the test above.
    go->SetActive(false);
    go->AddComponent<RecordingGameManager>()->m_targetFramerate = 30;
    go->SetActive(true);
    StepFrame();
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
    EXPECT_TRUE(go->GetComponent<RecordingGameManager>()->Heard.empty());
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(BaseGameManagerTest, CompleteLevelAdvancesTheSavedLevelOnlyOnAWin) {
    BaseGameManager* game = World().CreateGameObject("GameManager")->AddComponent<BaseGameManager>();
    game->CompleteLevel(true);  // no save store: nothing to do, nothing breaks
    SaveManager* save = World().CreateGameObject("SaveManager")->AddComponent<SaveManager>();
    game->CompleteLevel(false);
    // Still 1: a loss adds nothing, and the win reported before the store existed was not kept for
    // later.
    EXPECT_EQ(save->GetLevel(), 1);
    game->CompleteLevel(true);
    EXPECT_EQ(save->GetLevel(), 2);
}

}  // namespace
