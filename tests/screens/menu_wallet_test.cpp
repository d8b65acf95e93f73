/*
 * Drives the menu, the garage and the wallet through the scene ScreensTest builds, and checks what
 * follows in the state, the open views, the inventory and the label texts. Clicks change the state
 * within a few frames while the views take longer to swap, so the tests step about a second before
 * asking for the current view. The wallet tests change the coin amount directly in the inventory
 * and watch the label follow. The last test resizes the screen and compares the controls'
 * rectangles.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "fx/sound_manager.h"
#include "screens/garage_view.h"
#include "screens/menu_view.h"
#include "screens/screens_fixture.h"
#include "screens/wallet_view.h"

namespace {

using derby::test::ScreensTest;

// Looks through the voices kept for one sound id and stops at the first that plays. Without a
// sound manager or a voices object the answer is false, the same as for silence.
bool IsSounding(const std::string& id) {
    auto* sounds = Vosk::Sound::SoundManager::Instance();
    engine::GameObject* voices = sounds ? sounds->GetSourcesObject(id) : nullptr;
    if (!voices) return false;
    for (auto* source : voices->GetComponentsInChildren<engine::AudioSource>(true)) {
        if (source->IsPlaying()) return true;
    }
    return false;
}

TEST_F(ScreensTest, MenuShowsWithTheWalletAndBothButtonsLeadToTheGarage) {
    const struct {
        const char* button;
        bool bang;
    } cases[] = {{"MenuView/SafeArea/LaunchButton", true}, {"MenuView/SafeArea/GarageButton", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The previous case ended in the garage, so each case goes back to the menu first.
        m_scene.States->ChangeState("menu");
        StepSeconds(1.2f);
        ASSERT_EQ(Views().CurrentView(), Ui<MenuView>("MenuView"));
        EXPECT_TRUE(Views().GetView("wallet")->IsOpened());
        // A bang left from the first case would otherwise be taken for one made by the second
        // button, which must stay silent.
        StepSeconds(1.0f);  // earlier sounds have ended
        ASSERT_FALSE(IsSounding("bang"));
        Click(c.button);
        EXPECT_EQ(State(), "garage");
        EXPECT_EQ(IsSounding("bang"), c.bang);
        StepSeconds(1.2f);
        EXPECT_EQ(Views().CurrentView(), Ui<GarageView>("GarageView"));
    }
}

TEST_F(ScreensTest, MenuToGarageToPlayThroughPointerClicks) {
    Click("MenuView/SafeArea/GarageButton");
    ASSERT_EQ(State(), "garage");
    StepSeconds(1.2f);  // menu out, garage in
    auto* garage = Ui<GarageView>("GarageView");
    ASSERT_EQ(Views().CurrentView(), garage);
    EXPECT_TRUE(Views().GetView("wallet")->IsOpened()) << "the garage keeps the wallet";
    ASSERT_TRUE(Shown("GarageView/All/PlayButton"));

    Inventory().SetCurrency("coin", 600);
    Click("GarageView/All/LeftArrow");  // forward to the second car, not owned yet
    ASSERT_EQ(garage->Index(), 1);
    Click("GarageView/All/BuyButton");
    // The id comes from the garage's own list, so the test holds whichever car stands second.
    const std::string bought = garage->Cars()[1]->Id;
    EXPECT_NE(Inventory().GetItemState(bought), Vosk::Inventory::InventoryItemState::NONE);
    Click("GarageView/All/PlayButton");
    EXPECT_EQ(State(), "game");
    // Nothing equips the car by hand: after buying and pressing play, it must be the equipped one.
    EXPECT_EQ(Progression().GetEquipedCar(), bought);
}

TEST(WalletFormat, ThousandsRoundHalvesToEven) {
    const struct {
        float amount;
        const char* shown;
    } cases[] = {{0, "0"},           {9999, "9999"},       {9999.4f, "9999"}, {10000, "10k"},
                 {10050, "10k"},     {10051, "10.1k"},     {10150, "10.2k"},  {12345, "12.3k"},
                 {999949, "999.9k"}, {1234567, "1234.6k"}, {2.5f, "2"},       {3.5f, "4"}};
    for (const auto& c : cases)
        EXPECT_EQ(WalletView::FormatAmount(c.amount), c.shown) << c.amount;
}

TEST_F(ScreensTest, WalletCountsToANewAmountWhilePulsingThenRests) {
    auto* wallet = Ui<WalletView>("WalletView");
    // The amount changes while the wallet is closed, so the opening has to pick it up without
    // counting.
    Views().CloseView("wallet");
    StepSeconds(0.5f);
    Inventory().SetCurrency("coin", 1500);
    Views().OpenViewAdditive("wallet", {});
    EXPECT_EQ(TextOf("WalletView/SafeArea/Wallet/Label"), "1500") << "each opening starts from the amount";
    StepSeconds(0.3f);

    Inventory().SetCurrency("coin", 1000);
    engine::Transform* node = Ui("WalletView/SafeArea/Wallet")->GetTransform();
    bool pulsed = false;
    std::vector<std::string> shown;
    for (int i = 0; i < 60; ++i) {
        StepFrame();
        // The pulse is remembered across frames because the scale is back at 1 by the end of the
        // loop.
        pulsed = pulsed || node->GetLocalScale().x > 1.05f;
        shown.push_back(TextOf("WalletView/SafeArea/Wallet/Label"));
    }
    EXPECT_TRUE(pulsed);
    EXPECT_NE(shown[1], "1000") << "counts, does not jump";
    EXPECT_EQ(shown.back(), "1000");
    EXPECT_EQ(node->GetLocalScale(), engine::Vector3(1.0f));
    // The counted value may still be a fraction above the target, as long as it rounds to it.
    EXPECT_EQ(wallet->ShownAmount() < 1000.5f, true);

    Inventory().SetTempCurrency("coin", 50);  // a match's purse is not the wallet's business
    StepFrames(5);
    EXPECT_EQ(TextOf("WalletView/SafeArea/Wallet/Label"), "1000");
}

}  // namespace

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one spanning 0
// to 10 and one starting at 10 are apart.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// Portrait comes twice so that a layout which changes for landscape must also change back.
TEST_F(ScreensTest, MenuControlsStayOnScreenAndApartInBothOrientations) {
    const struct {
        const char* name;
        int width, height;
    } frames[] = {{"portrait", 540, 960}, {"landscape", 960, 540}, {"portrait again", 540, 960}};
    const char* controls[] = {"MenuView/SafeArea/Title", "MenuView/SafeArea/LaunchButton",
                              "MenuView/SafeArea/GarageButton", "MenuView/SafeArea/SettingsButton",
                              "WalletView/SafeArea/Wallet"};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        auto& app = World().GetApplication();
        app.ScreenWidth = frame.width;
        app.ScreenHeight = frame.height;
        // The safe area is set along with the screen size, since the controls sit below SafeArea
        // nodes.
        app.SafeArea = {0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
        StepFrames(2);
        World().GetSystem<engine::UiSystem>().UpdateLayout();
        const engine::Rect screen{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
        std::vector<engine::Rect> rects;
        for (const char* control : controls) {
            const engine::Rect r = Ui(control)->GetComponent<engine::RectTransform>()->GetWorldRect();
            EXPECT_TRUE(screen.Contains(r.X, r.Y) && screen.Contains(r.X + r.Width, r.Y + r.Height))
                << control;
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            // Starting at i + 1 compares each pair once and no control with itself.
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << controls[i] << " covers " << controls[j];
        }
    }
}

}  // namespace
