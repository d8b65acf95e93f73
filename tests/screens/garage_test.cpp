/*
 * Opens the garage screen in the scene the shared screens fixture provides, and checks what it
 * shows and what it writes to progression and inventory. SetUp finds the view, then each test
 * calls OpenGarage before it looks at the screen. The view's current index is the state the
 * helpers share: ShowIndex scrolls it and ShownCar reads it. The view takes coins and upgrade
 * levels in when a car is shown, so tests that change them afterwards scroll one car away and back
 * before they look. Taps go through Click or ClickAt, while plain scrolling calls the arrow
 * handlers directly.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/car_stats.h"
#include "game/color_palette.h"
#include "screens/color_picker.h"
#include "screens/garage_view.h"
#include "screens/message_view.h"
#include "screens/screens_fixture.h"
#include "screens/stats_bar.h"
#include "vehicles/car.h"

namespace {

using Vosk::Inventory::InventoryItemState;

class GarageTest : public derby::test::ScreensTest {
protected:
    // The base SetUp runs first because the lookup needs its scene. A fatal failure here makes
    // gtest skip the test body, so the tests can use garage without a null check and index cars 0
    // to 2 freely.
    void SetUp() override {
        ScreensTest::SetUp();
        garage = Ui<GarageView>("GarageView");
        ASSERT_NE(garage, nullptr);
        ASSERT_GE(garage->Cars().size(), 3u);
    }
    // The 1.2 s lets the screen change finish before anything is tapped or read. The ASSERT leaves
    // this helper alone on failure; the calling test still runs on.
    void OpenGarage() {
        m_scene.States->ChangeState("garage");
        StepSeconds(1.2f);
        ASSERT_EQ(Views().CurrentView(), garage);
    }
    // The cast is unchecked, so each entry of Cars() has to be a CarStats. The reference is to the
    // car shown at the time of the call and does not follow later scrolling, which lets a test
    // hold two cars side by side.
    const CarStats& ShownCar() { return static_cast<const CarStats&>(*garage->Cars()[garage->Index()]); }
    // The left arrow moves forward and wraps, so pressing it reaches any valid index: from 0 to 2
    // takes two presses. An index outside the list would loop forever. The handler is called
    // directly, and one frame is stepped at the end even if the car was already shown.
    void ShowIndex(int index) {
        while (garage->Index() != index)
            garage->OnLeftArrowClicked();
        StepFrame();
    }
    // Every material slot of every renderer of the model is of this kind.
    bool AllMaterials(engine::MaterialKind kind) {
        // A missing model, a model without renderers and an empty material slot all give false, so
        // true means that real materials were looked at.
        Car* model = garage->PreviewModel();
        if (!model) return false;
        auto renderers = model->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>();
        if (renderers.empty()) return false;
        for (auto* r : renderers) {
            for (const auto& m : r->GetSharedMaterials()) {
                if (!m || m->Kind != kind) return false;
            }
        }
        return true;
    }
    // Collects the picker's active children in child order, leaving out inactive ones. Entry i is
    // then the swatch for palette colour i, which the tests rely on when they tap one by position.
    std::vector<engine::GameObject*> Swatches() {
        std::vector<engine::GameObject*> live;
        engine::Transform* picker = Ui("GarageView/All/ColorsAndStats/Colors")->GetTransform();
        for (int i = 0; i < picker->ChildCount(); ++i) {
            if (picker->GetChild(i)->GetGameObject()->ActiveSelf())
                live.push_back(picker->GetChild(i)->GetGameObject());
        }
        return live;
    }
    GarageView* garage = nullptr;
};

TEST_F(GarageTest, OpensOnTheEquippedCarInTheSavedColourWithThePlayButton) {
    // Saved before the garage opens, so the view has to pick the colour up while opening. The
    // index must exist in the equipped car's palette, which needs at least three colours.
    Progression().SetCarColor(2);
    OpenGarage();
    const CarStats& car = ShownCar();
    EXPECT_EQ(car.Id, Progression().GetEquipedCar());
    ASSERT_NE(garage->PreviewModel(), nullptr);
    EXPECT_EQ(garage->PreviewModel()->Color(), car.ColorPalette->Colors[2]);
    EXPECT_TRUE(Shown("GarageView/All/PlayButton"));
    EXPECT_FALSE(Shown("GarageView/All/BuyButton"));
    // One label holds two lines: the name, then the tag line wrapped in a colour tag. The
    // comparison covers the markup as well as the words.
    EXPECT_EQ(TextOf("GarageView/All/CarName/LabelName"),
              car.Name + "\n<color=#FFC21A>" + car.TagLine + "</color>");
    const auto swatches = Swatches();
    ASSERT_EQ(swatches.size(), car.ColorPalette->Colors.size());
    // World rectangles come from the layout pass, so it is run here before the swatches are
    // measured.
    World().GetSystem<engine::UiSystem>().UpdateLayout();
    for (size_t i = 1; i < swatches.size(); ++i) {
        const engine::Rect a = swatches[i - 1]->GetComponent<engine::RectTransform>()->GetWorldRect();
        const engine::Rect b = swatches[i]->GetComponent<engine::RectTransform>()->GetWorldRect();
        // The right edge of one swatch may touch the left edge of the next but not pass it; an
        // overlap would let one swatch take taps meant for its neighbour.
        EXPECT_LE(a.X + a.Width, b.X) << "swatches stand side by side, each one tappable";
    }
    EXPECT_TRUE(World().Find("GarageSet")->ActiveSelf()) << "the 3D set shows with the garage";
}

TEST_F(GarageTest, ArrowsWrapRightGoesBackLeftGoesForward) {
    OpenGarage();
    const int last = static_cast<int>(garage->Cars().size()) - 1;
    // Both ends of the list are crossed in both directions. With three cars last is 2, so the
    // right arrow takes 0 to 2 and the left arrow takes 2 to 0; the other two rows are plain steps
    // between 0 and 1.
    const struct {
        const char* arrow;
        int from, to;
    } cases[] = {{"RightArrow", 0, last}, {"LeftArrow", last, 0}, {"LeftArrow", 0, 1}, {"RightArrow", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + " from " + std::to_string(c.from));
        ShowIndex(c.from);
        Click(std::string("GarageView/All/") + c.arrow);
        EXPECT_EQ(garage->Index(), c.to);
        // rfind with position 0 can match at the start alone, so this is a "starts with" test: the
        // object's name may carry a suffix after the template name.
        EXPECT_EQ(garage->PreviewModel()->GetGameObject()->GetName().rfind(ShownCar().Template, 0), 0u)
            << "the model of the car shown stands on the stand";
    }
}

TEST_F(GarageTest, CarNotOwnedIsASilhouetteWithItsPriceAndNoUpgrades) {
    OpenGarage();
    ShowIndex(1);
    const CarStats& car = ShownCar();
    // The rest of the test means something only for a car that is not owned, so the starting
    // inventory is checked first.
    ASSERT_EQ(Inventory().GetItemState(car.Id), InventoryItemState::NONE);
    EXPECT_TRUE(AllMaterials(engine::MaterialKind::Silhouette));
    // The name is replaced by question marks and the tag line is left out, but the newline and the
    // empty colour tag stay in the text.
    EXPECT_EQ(TextOf("GarageView/All/CarName/LabelName"), "???\n<color=#FFC21A></color>");
    EXPECT_FALSE(Shown("GarageView/All/PlayButton"));
    ASSERT_TRUE(Shown("GarageView/All/BuyButton"));
    EXPECT_EQ(TextOf("GarageView/All/BuyButton/Label"), std::to_string(car.CurrencyAmount) + " <sprite=0>");
    EXPECT_FALSE(Shown("GarageView/All/ColorsAndStats/Stats/SpeedBar/ButtonUpgrade"));

    // Lit with too few coins as with enough: the tap must reach the garage to say why nothing is bought.
    for (const int coins : {car.CurrencyAmount - 1, car.CurrencyAmount}) {
        // Tried one coin short of the price and at exactly the price. Right then left goes from
        // car 1 to 0 and back, so the button is set up again with the new amount.
        Inventory().SetCurrency("coin", coins);
        garage->OnRightArrowClicked();
        garage->OnLeftArrowClicked();
        EXPECT_TRUE(Ui<engine::Button>("GarageView/All/BuyButton")->IsInteractable()) << coins;
    }

    // The saved index and the model's colour are both recorded, because a tap could change either
    // one without the other.
    const int colour = Progression().GetCarColor();
    const engine::Color before = garage->PreviewModel()->Color();
    StepFrame();
    ClickAt(Swatches().back());
    EXPECT_EQ(Progression().GetCarColor(), colour) << "swatches do nothing for a car not owned";
    EXPECT_EQ(garage->PreviewModel()->Color(), before);
}

TEST_F(GarageTest, BuyingPaysTurnsTheCarRealAndShowsPlayWithoutDroppingItAgain) {
    const auto& second = static_cast<const CarStats&>(*garage->Cars()[1]);
    // The price plus 200, so the 200 left after the purchase shows that the price was taken
    // exactly once.
    Inventory().SetCurrency("coin", second.CurrencyAmount + 200);
    OpenGarage();
    ShowIndex(1);
    const CarStats& car = ShownCar();
    // Kept to compare addresses after the purchase: the same Car object has to change its
    // materials in place. A newly loaded model would drop onto the stand a second time.
    Car* model = garage->PreviewModel();
    Click("GarageView/All/BuyButton");
    EXPECT_EQ(Inventory().GetCurrency("coin"), 200);
    EXPECT_NE(Inventory().GetItemState(car.Id), InventoryItemState::NONE);
    EXPECT_EQ(garage->PreviewModel(), model) << "not reloaded";
    EXPECT_FALSE(AllMaterials(engine::MaterialKind::Silhouette));
    EXPECT_TRUE(Shown("GarageView/All/PlayButton"));
    EXPECT_FALSE(Shown("GarageView/All/BuyButton"));
    EXPECT_EQ(TextOf("GarageView/All/CarName/LabelName"),
              car.Name + "\n<color=#FFC21A>" + car.TagLine + "</color>");
}

TEST_F(GarageTest, BuyTappedWithoutEnoughCoinsShowsTheMessageAndChangesNothing) {
    OpenGarage();
    ShowIndex(2);
    // Has to stay below the price of car 2, or the tap would buy it.
    Inventory().SetCurrency("coin", 10);
    garage->OnRightArrowClicked();  // away and back: the buttons read the coins
    garage->OnLeftArrowClicked();
    StepFrame();
    Click("GarageView/All/BuyButton");  // the pointer on the button, as a player taps it
    EXPECT_EQ(Inventory().GetCurrency("coin"), 10);
    EXPECT_EQ(Inventory().GetItemState(ShownCar().Id), InventoryItemState::NONE);
    auto* message = Ui<Vosk::UI::MessageView>("MessageView");
    EXPECT_TRUE(message->IsOpened());
    EXPECT_EQ(TextOf("MessageView/PopUp/Text"), "Not enough money");
}

TEST_F(GarageTest, UpgradingFromFourToFiveShowsTheMaximum) {
    OpenGarage();
    const std::string id = ShownCar().Id;
    // Raises the saved level through progression and not through the bar, so the bar still shows
    // the old level afterwards. The loop ends only if the calls bring the level up to 4.
    while (Progression().GetSpeed(id) < 4)
        Progression().UpgradeSpeed(id);
    // The argument is the level being bought, not the current one: going from 4 to 5 costs
    // GetUpgradeCost(5). The 7 extra coins must be what remains after the tap.
    const int cost = Progression().GetUpgradeCost(5);
    Inventory().SetCurrency("coin", cost + 7);
    garage->OnLeftArrowClicked();  // away and back: the bar reads the saved level
    garage->OnRightArrowClicked();
    StepFrame();
    const std::string bar = "GarageView/All/ColorsAndStats/Stats/SpeedBar/ButtonUpgrade/";
    EXPECT_EQ(TextOf(bar + "Button/Label"), std::to_string(cost) + " <sprite=2>");
    EXPECT_TRUE(Shown(bar + "+1"));
    EXPECT_FALSE(Shown(bar + "LabelMaxState"));
    Click(bar + "Button");
    EXPECT_EQ(Progression().GetSpeed(id), 5);
    EXPECT_EQ(Inventory().GetCurrency("coin"), 7);
    EXPECT_TRUE(Shown(bar + "LabelMaxState"));
    EXPECT_FALSE(Shown(bar + "+1"));
    EXPECT_FALSE(Shown(bar + "Button"));
}

TEST_F(GarageTest, UpgradeTappedWithoutEnoughCoinsOpensTheMessage) {
    OpenGarage();
    auto* bar = Ui<StatsBar>("GarageView/All/ColorsAndStats/Stats/SteerBar");
    const int level = Progression().GetSteer(ShownCar().Id);
    Inventory().SetCurrency("coin", bar->UpgradeCost() - 1);
    garage->OnLeftArrowClicked();  // away and back: the buttons read the coins
    garage->OnRightArrowClicked();
    StepFrame();
    Click("GarageView/All/ColorsAndStats/Stats/SteerBar/ButtonUpgrade/Button");
    EXPECT_EQ(Progression().GetSteer(ShownCar().Id), level);
    // The cost is read again after the tap, so this also fails if the bar has moved on to a level
    // with another price.
    EXPECT_EQ(Inventory().GetCurrency("coin"), bar->UpgradeCost() - 1);
    EXPECT_TRUE(Views().GetView("message")->IsOpened());
}

TEST_F(GarageTest, AFreeUpgradeSaysFree) {
    OpenGarage();
    auto* bar = Ui<StatsBar>("GarageView/All/ColorsAndStats/Stats/StrengthBar");
    const std::string label = "GarageView/All/ColorsAndStats/Stats/StrengthBar/ButtonUpgrade/Button/Label";
    // The values are handed straight to the bar, so the test does not need a car whose saved
    // strength is 0. With level 1 shown further down, the next one is 2 and the label goes back to
    // a price.
    bar->SetValues(ShownCar().Id, 0, 0);  // level 1 costs nothing
    ASSERT_EQ(bar->UpgradeCost(), 0);
    EXPECT_EQ(TextOf(label), "FREE");
    bar->SetValues(ShownCar().Id, 1, 1);
    EXPECT_EQ(TextOf(label), std::to_string(Progression().GetUpgradeCost(2)) + " <sprite=2>");
}

TEST_F(GarageTest, SegmentsShowBaseUpgradedAndOffLevels) {
    OpenGarage();
    auto* bar = Ui<StatsBar>("GarageView/All/ColorsAndStats/Stats/StrengthBar");
    bar->SetValues(ShownCar().Id, 2, 4);
    // Segments are named from b1, not b0. With base 2 and level 4, segments 1 and 2 take the base
    // colour, 3 and 4 the upgraded colour, and the ones above 4 the off colour.
    for (int i = 1; i <= StatsBar::c_segments; ++i) {
        const engine::Color expected = i <= 2   ? bar->m_colorBase
                                       : i <= 4 ? bar->m_colorUpgraded
                                                : bar->m_colorOff;
        EXPECT_EQ(
            Ui<engine::Image>("GarageView/All/ColorsAndStats/Stats/StrengthBar/Bar/b" + std::to_string(i))
                ->GetColor(),
            expected)
            << i;
    }
}

TEST_F(GarageTest, OneColourIndexIsSharedByEveryOwnedCar) {
    // Owned before the garage opens, so car 1 appears in its real colour and not as a silhouette.
    Inventory().BuyItem(garage->Cars()[1]->Id, true);
    OpenGarage();
    ShowIndex(0);
    ClickAt(Swatches()[1]);
    EXPECT_EQ(Progression().GetCarColor(), 1);
    const CarStats& first = ShownCar();
    EXPECT_EQ(garage->PreviewModel()->Color(), first.ColorPalette->Colors[1]);
    Click("GarageView/All/LeftArrow");
    const CarStats& second = ShownCar();
    // Guards the next check: had the arrow not moved, the colour would be compared with that of
    // the same car again.
    ASSERT_NE(second.Id, first.Id);
    // What is shared is the index and not the colour: index 1 is looked up in the second car's own
    // palette and may be a different colour there.
    EXPECT_EQ(garage->PreviewModel()->Color(), second.ColorPalette->Colors[1]);
}

TEST_F(GarageTest, StandTurnsOnGameTimeAndTheSetHidesWithTheGarage) {
    OpenGarage();
    engine::Transform* stand = garage->Stand();
    ASSERT_NE(stand, nullptr);
    // The forward axis turned by the stand's rotation gives a direction; the angle between two
    // such directions is how far the stand has turned.
    const engine::Vector3 before = stand->GetLocalRotation() * engine::Vector3(0, 0, 1);
    StepSeconds(1.0f);
    const engine::Vector3 after = stand->GetLocalRotation() * engine::Vector3(0, 0, 1);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN, hence the clamp. The angle has no sign, so the amount of turn is measured and not its
    // direction.
    const float degrees = glm::degrees(std::acos(std::clamp(glm::dot(before, after), -1.0f, 1.0f)));
    // The stand turns 30 degrees a second. The tolerance of 1.5 degrees is 0.05 s of turning, or
    // three frames at 60 a second.
    EXPECT_NEAR(degrees, 30.0f, 1.5f);
    m_scene.States->ChangeState("menu");
    StepSeconds(1.2f);
    EXPECT_FALSE(World().Find("GarageSet")->ActiveSelf());
}

}  // namespace
