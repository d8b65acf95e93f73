/*
 * Exercises the component that moves the game between ids of an authored list and broadcasts each
 * accepted change. Most tests create it in the fixture's world, drive it with ChangeState and
 * RollbackState, and compare the current and previous ids, the broadcasts and the captured error
 * log. The last two vary the list itself: one world has none to load, and then texts of several
 * shapes go straight to the loader.
 */
#include "core/state_manager.h"

#include <gtest/gtest.h>

#include "engine/storage/resources.h"
#include "support/test_world.h"

namespace {

using Vosk::Core::StateManager;

class StateManagerTest : public derby::test::WorldTest {
protected:
    StateManager* MakeStates() {
        return World().CreateGameObject("StateManager")->AddComponent<StateManager>();
    }
};

TEST_F(StateManagerTest, AuthoredListHoldsEveryStateOfTheGame) {
    StateManager* states = MakeStates();
    // Stops the test here on a missing list, because the lines below dereference it.
    ASSERT_TRUE(states->Ids());
    for (const char* id : {"menu", "garage", "game", "success", "failed"})
        EXPECT_TRUE(states->Ids()->Exists(id)) << id;
    EXPECT_FALSE(states->Ids()->Exists("Menu")) << "ids are case-sensitive";
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(StateManagerTest, FirstChangeFromNoStateBroadcastsAndSubscriberSeesTheNewState) {
    StateManager* states = MakeStates();
    std::vector<std::string> heard;
    // Each entry joins the id sent with the state read inside the callback, so "garage/garage"
    // shows that the current state is updated before the broadcast; the other order would give
    // "garage/menu".
    states->OnStateChanged.Add(
        [&](const std::string& id) { heard.push_back(id + "/" + states->CurrentState()); });
    EXPECT_EQ(states->CurrentState(), "");
    states->ChangeState("menu");
    states->ChangeState("garage");
    EXPECT_EQ(heard, (std::vector<std::string>{"menu/menu", "garage/garage"}));
    EXPECT_EQ(states->PreviousState(), "menu");
}

TEST_F(StateManagerTest, UnknownIdIsRefusedAndChangesNothing) {
    StateManager* states = MakeStates();
    // Two accepted changes first, so the current and previous ids differ and a refusal that
    // shifted either of them would show.
    states->ChangeState("menu");
    states->ChangeState("garage");
    int broadcasts = 0;
    states->OnStateChanged.Add([&](const std::string&) { ++broadcasts; });
    states->ChangeState("lobby");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[StateManager] Unknown State Id : lobby"));
    EXPECT_EQ(states->CurrentState(), "garage");
    EXPECT_EQ(states->PreviousState(), "menu");
    EXPECT_EQ(broadcasts, 0);
}

TEST_F(StateManagerTest, ReenteringTheCurrentStateBroadcastsAgain) {
    StateManager* states = MakeStates();
    states->ChangeState("menu");
    int broadcasts = 0;
    states->OnStateChanged.Add([&](const std::string& id) {
        EXPECT_EQ(id, "menu");
        ++broadcasts;
    });
    states->ChangeState("menu");
    EXPECT_EQ(broadcasts, 1);
    // Re-entry stores the state being left, which is menu itself, so a rollback from here would
    // land on menu again.
    EXPECT_EQ(states->PreviousState(), "menu");
}

TEST_F(StateManagerTest, RollbackAlternatesBetweenTheLastTwoStates) {
    StateManager* states = MakeStates();
    states->ChangeState("menu");
    states->ChangeState("garage");
    states->RollbackState();
    EXPECT_EQ(states->CurrentState(), "menu");
    // The first rollback was itself a change from garage to menu and left garage as the previous
    // id, so the second goes back there instead of further into the past.
    states->RollbackState();
    EXPECT_EQ(states->CurrentState(), "garage");
    EXPECT_EQ(states->PreviousState(), "menu");
}

TEST_F(StateManagerTest, RollbackBeforeTwoChangesAsksForAnEmptyIdAndIsRefused) {
    StateManager* states = MakeStates();
    states->ChangeState("menu");
    states->RollbackState();
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[StateManager] Unknown State Id : "));
    EXPECT_EQ(states->CurrentState(), "menu");
}

TEST_F(StateManagerTest, MissingListIsReportedAndEveryChangeRefused) {
    // A separate world with a content directory that holds no list, since the fixture's world has
    // the real one. Its error still reaches the fixture's m_log, so the capture is not tied to one
    // world.
    engine::World bare(engine::WorldOptions{
        .Seed = 1, .ContentDir = ::testing::TempDir() + "/no-content", .Preferences = nullptr});
    StateManager* states = bare.CreateGameObject("StateManager")->AddComponent<StateManager>();
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "StateIds file not found in Resources"));
    states->ChangeState("menu");
    EXPECT_EQ(states->CurrentState(), "");
}

TEST_F(StateManagerTest, ListsLoadFromEitherAuthoredShapeAndRejectBadOnes) {
    struct Case {
        const char* text;
        bool loads;
    };
    // A bare array and an object with the exact key "Ids" load. A lower-case key, an entry that is
    // no string and broken text fail as a whole: ["a", 3] gives no list at all, not one holding
    // just "a".
    const Case cases[] = {
        {R"(["a", "b"])", true},      {R"({"Ids": ["a", "b"]})", true},
        {R"({"ids": ["a"]})", false}, {R"(["a", 3])", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        // The same resource name is reused for each case, so the loader has to read the newest
        // text; a list kept from an earlier case would make the bad texts appear to load.
        World().GetResources().AddText("TestIds", c.text);
        auto list = Vosk::Core::IdList::Load("TestIds");
        EXPECT_EQ(list.has_value(), c.loads) << c.text;
        if (list) {
            EXPECT_EQ(list->Ids, (std::vector<std::string>{"a", "b"})) << c.text;
        }
    }
}

}  // namespace
