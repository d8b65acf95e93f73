/*
 * Drives a UIManager through state changes and direct open and close calls, then checks which view
 * is current, how transparent it is and what was logged. BuildScreens puts five views under the
 * fixture's canvas and adds the manager last, because the manager collects the views that already
 * exist. Fades take time, so the tests step the world between a request and its result; the step
 * lengths are chosen to land inside a fade or after it.
 */
#include "ui/ui_manager.h"
#include "engine/storage/resources.h"

#include <gtest/gtest.h>

#include <any>

#include "ui/ui_fixture.h"

namespace {

using Vosk::UI::DerbyView;
using Vosk::UI::UIManager;
using Vosk::UI::UIView;

class UIManagerTest : public derby::test::ViewTest {
protected:
    void BuildScreens() {
        menu = AddView<DerbyView>("menu");
        // Only the garage asks for the wallet; menu and game keep the default, so going from
        // garage to game must close it.
        garage = AddView<DerbyView>("garage", [](DerbyView& v) { v.m_hasWallet = true; });
        game = AddView<DerbyView>("game");
        wallet = AddView("wallet");
        message = AddView("message");
        // The order of the links matters: "game" is linked twice and the first entry must win.
        // "success" points to an id that no view has and that is not in the id list.
        manager = AddManager({{"menu", "menu"},
                              {"garage", "garage"},
                              {"game", "game"},
                              {"game", "menu"},
                              {"success", "nonexistent"}});
    }

public:
    // These are public because a test takes pointers to them, as in &UIManagerTest::game; a test
    // class derived from this one could not name protected members that way.
    DerbyView* menu = nullptr;
    DerbyView* garage = nullptr;
    DerbyView* game = nullptr;
    UIView* wallet = nullptr;
    UIView* message = nullptr;
    UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, AuthoredIdListHoldsEveryViewTheGameOpens) {
    BuildScreens();
    for (const char* id : {"menu", "garage", "game", "success", "failed", "wallet", "message", "settings"})
        EXPECT_TRUE(manager->Ids().Exists(id)) << id;
    // The id list is longer than the set of views: BuildScreens makes five, while "success",
    // "failed" and "settings" are listed without a view here.
    EXPECT_EQ(manager->Views().size(), 5u) << "hidden views are collected too";
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(UIManagerTest, ViewsStartHiddenAndTransparent) {
    BuildScreens();
    for (UIView* view : {static_cast<UIView*>(menu), static_cast<UIView*>(garage), wallet}) {
        EXPECT_FALSE(Active(view));
        EXPECT_FALSE(view->IsOpened());
        EXPECT_EQ(Alpha(view), 0.0f);
    }
}

TEST_F(UIManagerTest, StateChangeOpensLinkedViewAfterCurrentFadesOut) {
    BuildScreens();
    m_states->ChangeState("menu");
    EXPECT_EQ(manager->CurrentView(), menu);
    EXPECT_TRUE(Active(menu));
    StepSeconds(0.6f);
    EXPECT_EQ(Alpha(menu), 1.0f);
    EXPECT_TRUE(menu->GetComponent<engine::CanvasGroup>()->Interactable);

    m_states->ChangeState("garage");
    // This stops in the middle of the menu's fade-out: alpha is already below 0.75, but the menu
    // is still opened and the garage has not been activated. The next 0.4 s completes the
    // hand-over.
    StepSeconds(0.25f);
    EXPECT_FALSE(Active(garage)) << "the next screen waits for the fade-out";
    EXPECT_TRUE(menu->IsOpened()) << "a closing view stays opened until it reports closed";
    EXPECT_LT(Alpha(menu), 0.75f);
    StepSeconds(0.4f);
    EXPECT_FALSE(Active(menu));
    EXPECT_FALSE(menu->IsOpened());
    EXPECT_EQ(manager->CurrentView(), garage);
    EXPECT_TRUE(garage->IsOpened());
}

TEST_F(UIManagerTest, ReenteringTheLinkedStateDoesNotRestartTheView) {
    BuildScreens();
    m_states->ChangeState("menu");
    StepSeconds(0.6f);
    int opened = 0;
    // The listener is added after the first opening has finished, so the count covers only what
    // re-entering the state causes.
    menu->OnViewOpened.Add([&] { ++opened; });
    m_states->ChangeState("menu");
    StepSeconds(0.6f);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Alpha(menu), 1.0f);
}

TEST_F(UIManagerTest, OnlyTheLastRequestMadeDuringAFadeOpens) {
    struct Case {
        const char* name;
        std::vector<std::string> states;
        // A pointer to member, not a view pointer, because the views are created anew for each
        // case; it is resolved with this->* after BuildScreens has filled the members.
        DerbyView* UIManagerTest::*expected;
    };
    const Case cases[] = {
        {"two new views: the last wins", {"garage", "game"}, &UIManagerTest::game},
        {"the fading view itself is ignored", {"garage", "menu"}, &UIManagerTest::garage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the world destroys the previous case's views, so the members dangle until
        // BuildScreens assigns them again.
        MakeScene();
        BuildScreens();
        int gameOpens = 0, garageOpens = 0;
        game->OnViewOpened.Add([&] { ++gameOpens; });
        garage->OnViewOpened.Add([&] { ++garageOpens; });
        m_states->ChangeState("menu");
        StepSeconds(0.6f);
        // The states change with no step in between, so all the requests arrive while the menu is
        // still on screen.
        for (const std::string& state : c.states)
            m_states->ChangeState(state);
        StepSeconds(2.0f);
        DerbyView* expected = this->*c.expected;
        EXPECT_EQ(manager->CurrentView(), expected);
        EXPECT_EQ(Alpha(expected), 1.0f);
        EXPECT_EQ(gameOpens + garageOpens, 1) << "exactly one screen opened";
        EXPECT_FALSE(Active(menu));
    }
}

TEST_F(UIManagerTest, FirstMatchingLinkWinsAndUnlistedIdsOpenNothing) {
    BuildScreens();
    m_states->ChangeState("game");
    EXPECT_EQ(manager->CurrentView(), game);
    StepSeconds(0.6f);
    m_states->ChangeState("success");  // linked to an id outside the list: nothing, silently
    StepSeconds(0.6f);
    EXPECT_EQ(manager->CurrentView(), game);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(UIManagerTest, AdditiveOpenKeepsItsFirstParameters) {
    BuildScreens();
    manager->OpenViewAdditive("message", std::string("first"));
    // The second call comes a few frames later, while the message is still fading in; it must
    // neither replace the parameters nor stop the fade.
    StepFrames(3);
    manager->OpenViewAdditive("message", std::string("second"));
    EXPECT_EQ(std::any_cast<std::string>(message->Parameters()), "first");
    EXPECT_EQ(manager->CurrentView(), nullptr) << "overlays leave the current view alone";
    StepSeconds(0.6f);
    EXPECT_EQ(Alpha(message), 1.0f);
}

TEST_F(UIManagerTest, UnknownIdsWarnAndCloseOfAHiddenViewIsSilent) {
    BuildScreens();
    manager->CloseView("message");
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 0u);
    manager->OpenViewAdditive("shop", {});
    manager->CloseView("settings");  // in the list, but no such view in this scene
    // Ids are case sensitive, so "Menu" is unknown although "menu" exists.
    manager->OpenView("Menu", {});
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Unknown view : shop"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Unknown view : settings"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Unknown view : Menu"));
    EXPECT_EQ(manager->CurrentView(), nullptr);
    // A rejected id must not stay queued as the next view.
    EXPECT_FALSE(manager->NextViewId());
}

TEST_F(UIManagerTest, DerbyViewOpensOrClosesTheWallet) {
    BuildScreens();
    m_states->ChangeState("garage");
    EXPECT_TRUE(wallet->IsOpened());
    StepSeconds(0.6f);
    m_states->ChangeState("game");
    StepSeconds(0.55f);
    EXPECT_EQ(manager->CurrentView(), game);
    // The wallet fades separately from the screens, so it gets more time after the game view has
    // become current.
    StepSeconds(0.6f);
    EXPECT_FALSE(wallet->IsOpened());
    EXPECT_FALSE(Active(wallet));
}

TEST_F(UIManagerTest, DelayedFadeBecomesInteractiveOnRealTimeWhilePaused) {
    UIView* view = AddView("settings", [](UIView& v) { v.m_timeBeforeAppearance = 0.3f; });
    manager = AddManager({});
    // With the time scale at zero, only timers that run on real time can advance.
    engine::Time::SetTimeScale(0.0f);
    int opened = 0;
    view->OnViewOpened.Add([&] { ++opened; });
    manager->OpenViewAdditive("settings", {});
    auto* group = view->GetComponent<engine::CanvasGroup>();
    // The 0.3 s delay comes before the fade: at 0.75 s the view is not yet interactive, at 0.85 s
    // it is, and it has reported opened once.
    StepSeconds(0.75f);
    EXPECT_FALSE(group->Interactable);
    EXPECT_EQ(opened, 0);
    StepSeconds(0.1f);
    EXPECT_TRUE(group->Interactable);
    EXPECT_TRUE(group->BlocksRaycasts);
    EXPECT_EQ(opened, 1);
}

TEST_F(UIManagerTest, MissingIdListStopsStartUp) {
    // The fixture's constructor has already made a scene with the default content, so it is
    // replaced before any view is built.
    MakeScene("/nonexistent");
    BuildScreens();
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "ViewIds file not found in Resources"));
    m_states->ChangeState("menu");
    EXPECT_EQ(manager->CurrentView(), nullptr);
    EXPECT_TRUE(manager->Views().empty());
}

TEST_F(UIManagerTest, NoCanvasIsReported) {
    // m_canvasObject dangles from here on, so AddView and BuildScreens cannot be used in this
    // test.
    World().DestroyImmediate(m_canvasObject);
    AddManager({});
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning,
                               "Target Canvas not Specified for UIManager and no canvas found in scene"));
}

}  // namespace
