/*
 * Feeds simulated pointer and touch input through whole frames and checks which graphic a ray
 * hits, which handler receives the press, drag, release and click, and how buttons react.
 * Rectangles are placed in canvas units, while pointer positions are screen pixels at half those
 * values. Queued input takes effect when a frame is stepped, and counters in click lambdas or in a
 * probe component record the outcome. The handler that took a press keeps that pointer until it is
 * lifted, so the order of the input calls decides what each test proves.
 */
#include <gtest/gtest.h>

#include "engine/input/input_state.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "ui_test_support.h"

namespace {
using namespace engine;
using derby::test::UiTest;

// Records what a handler received.
class PointerProbe : public ComponentOf<PointerProbe>, public IPointerHandler {
public:
    // The callbacks only ever add, so expectations are running totals over the whole test, not
    // counts since the last step.
    int Downs = 0, Ups = 0, Clicks = 0, Drags = 0;
    Vector2 DragTotal{0.0f};
    void OnPointerDown(const PointerEventData&) override { ++Downs; }
    void OnPointerUp(const PointerEventData&) override { ++Ups; }
    void OnPointerClick(const PointerEventData&) override { ++Clicks; }
    // Summing the deltas gives the last position minus the first, however many moves lie between.
    void OnDrag(const PointerEventData& e) override {
        ++Drags;
        DragTotal += e.Delta;
    }
};

// Adds the button to the image's own object. clicks is held by reference, so the counter must
// outlive every click on the button.
Button* MakeButton(Image* image, int& clicks) {
    auto* button = image->GetGameObject()->AddComponent<Button>();
    button->OnClick.Add([&clicks] { ++clicks; });
    return button;
}

// Canvas units are twice the screen pixels here (540x960 against the 1080x1920 reference).
TEST_F(UiTest, RaycastFindsTheTopmostTargetInHierarchyOrder) {
    // In pixels Back covers 170..370 by 380..580 and Front 220..320 by 430..530, so (270, 480)
    // lies in both and (180, 400) only in Back.
    Image* back = ImageRect(nullptr, "Back", {540, 960}, {400, 400});
    Image* front = ImageRect(nullptr, "Front", {540, 960}, {200, 200});
    Image* child = ImageRect(back->GetGameObject(), "BackChild", {380, 200}, {100, 100});  // in Back's space
    StepFrame();
    EXPECT_EQ(Ui().Raycast({270, 480}), front);  // later sibling on top
    EXPECT_EQ(Ui().Raycast({180, 400}), back);   // outside Front, inside Back
    EXPECT_EQ(Ui().Raycast({10, 10}), nullptr);
    // The child sits at (380, 200) from Back's bottom-left corner (340, 760) in canvas units, beside Front;
    // Front, a later sibling of Back, still covers Back's children where they overlap.
    EXPECT_EQ(Ui().Raycast({(340 + 380) * 0.5f, (760 + 200) * 0.5f}), child);
    // No frame is stepped after this move or the switches below, so Raycast has to see such
    // changes at once.
    child->GetGameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({200, 200});
    EXPECT_EQ(Ui().Raycast({(340 + 200) * 0.5f, (760 + 200) * 0.5f}), front);
    child->GetGameObject()->SetActive(false);

    front->SetRaycastTarget(false);
    EXPECT_EQ(Ui().Raycast({270, 480}), back);
    front->GetGameObject()->SetActive(false);
    // Front is a raycast target again but inactive, so either switch alone is enough to let the
    // ray through.
    front->SetRaycastTarget(true);
    EXPECT_EQ(Ui().Raycast({270, 480}), back);
}

TEST_F(UiTest, CanvasGroupsBlockOrPassThePointer) {
    Image* below = ImageRect(nullptr, "Below", {540, 960}, {400, 400});
    int belowClicks = 0, aboveClicks = 0;
    MakeButton(below, belowClicks);
    GameObject* panel = MakeRect(nullptr, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {1080, 1920});
    auto* group = panel->AddComponent<CanvasGroup>();
    // Covers Below exactly, so the group's flags alone decide which button gets the click.
    Image* above = ImageRect(panel, "Above", {540, 960}, {400, 400});
    Button* aboveButton = MakeButton(above, aboveClicks);

    Click({270, 480});
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    // Not interactable but still blocking: the press is taken by the panel's button, which ignores it.
    group->Interactable = false;
    Click({270, 480});
    EXPECT_FALSE(aboveButton->IsInteractable());
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    // Not blocking: the pointer reaches the button below.
    group->BlocksRaycasts = false;
    Click({270, 480});
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 1);
    EXPECT_EQ(Ui().Raycast({270, 480}), below);

    // A nested group that ignores its parents takes the pointer again.
    auto* inner = above->GetGameObject()->AddComponent<CanvasGroup>();
    // The panel's group still has both flags off. The inner group cuts itself off from them, and
    // its own untouched defaults let the click through.
    inner->IgnoreParentGroups = true;
    Click({270, 480});
    EXPECT_EQ(aboveClicks, 2);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    int aClicks = 0, bClicks = 0;
    Image* a = ImageRect(nullptr, "A", {300, 960}, {200, 200});
    Image* b = ImageRect(nullptr, "B", {780, 960}, {200, 200});
    MakeButton(a, aClicks);
    MakeButton(b, bClicks);
    // Pixel centres of the two buttons: A at canvas (300, 960) becomes (150, 480).
    const Vector2 onA{150, 480}, onB{390, 480}, onNothing{270, 100};

    PointerDown(onA);
    PointerUp(onB);
    EXPECT_EQ(aClicks + bClicks, 0) << "released over another button";

    PointerDown(onNothing);
    PointerUp(onA);
    EXPECT_EQ(aClicks, 0) << "pressed on nothing";

    PointerDown(onA);
    // Leaving the button does not cancel the press; what counts is where the pointer is at the
    // release.
    PointerMove(onB);
    PointerMove(onA);
    PointerUp(onA);
    EXPECT_EQ(aClicks, 1) << "left and came back before the release";

    // Press and release within one frame (a fast tap) still clicks.
    m_input->Queue([onB](InputState& s) {
        s.SetPointer(onB, true);
        // The frame ends with the pointer up, just as it began, so looking only at the final state
        // would miss the tap. Both changes have to be kept and handled in order.
        s.SetPointer(onB, false);
    });
    StepFrame();
    EXPECT_EQ(bClicks, 1);
}

TEST_F(UiTest, ButtonStateTintsItsImageAndDisabledButtonsIgnoreClicks) {
    int clicks = 0;
    Image* image = ImageRect(nullptr, "Play", {540, 960}, {300, 120});
    Button* button = MakeButton(image, clicks);
    PointerDown({270, 480});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->GetStateTint(), button->PressedColor);
    PointerUp({270, 480});
    EXPECT_EQ(image->GetStateTint(), button->NormalColor);
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    Click({270, 480});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->GetStateTint(), button->DisabledColor);
    // A click made from code is refused as well, not just one from the pointer.
    button->Press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ChildGraphicsPassTheirEventsToTheNearestHandlerAbove) {
    int clicks = 0;
    Image* image = ImageRect(nullptr, "Buy", {540, 960}, {300, 120});
    MakeButton(image, clicks);
    GameObject* label = MakeRect(image->GetGameObject(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 120});
    label->AddComponent<Text>()->SetText("120");
    StepFrame();
    // Raycast returns the topmost graphic, here the text, although it handles no events. The click
    // then climbs from the label to the button on its parent.
    EXPECT_EQ(Ui().Raycast({270, 480})->GetGameObject(), label);
    Click({270, 480});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TouchesDragTheHandlerThatTookThePress) {
    Image* pad = ImageRect(nullptr, "Stick", {300, 300}, {300, 300});
    auto* probe = pad->GetGameObject()->AddComponent<PointerProbe>();
    Image* other = ImageRect(nullptr, "Other", {800, 300}, {200, 200});
    auto* otherProbe = other->GetGameObject()->AddComponent<PointerProbe>();

    Touch(3, {150, 150}, TouchPhase::Began);
    Touch(3, {170, 140}, TouchPhase::Moved);
    // The pad spans 75..225 pixels across, so this move ends outside it, yet the pad still
    // receives the drag because it took the press.
    Touch(3, {400, 150}, TouchPhase::Moved);  // dragged off the pad, onto the other target
    EXPECT_EQ(probe->Downs, 1);
    EXPECT_EQ(probe->Drags, 2);
    // The moves are (20, -10) and (230, 10), which add up to (250, 0).
    EXPECT_NEAR(probe->DragTotal.x, 250.0f, 1e-3f);
    EXPECT_NEAR(probe->DragTotal.y, 0.0f, 1e-3f);
    EXPECT_EQ(otherProbe->Drags, 0);

    // A second finger works on its own target meanwhile.
    Touch(5, {400, 150}, TouchPhase::Began);
    // Finger 3 is over this same target but is still held by the pad, so only finger 5 can click
    // here. Each touch id keeps its own press.
    Touch(5, {400, 150}, TouchPhase::Ended);
    EXPECT_EQ(otherProbe->Clicks, 1);

    Touch(3, {400, 150}, TouchPhase::Ended);
    EXPECT_EQ(probe->Ups, 1);
    EXPECT_EQ(probe->Clicks, 0);  // released over the other target
    EXPECT_EQ(otherProbe->Clicks, 1);

    // A cancelled touch ends the press without a click.
    Touch(7, {150, 150}, TouchPhase::Began);
    Touch(7, {150, 150}, TouchPhase::Canceled);
    // The second release in total: a cancelled touch still sends an up, so a handler can let go of
    // its pressed state.
    EXPECT_EQ(probe->Ups, 2);
    EXPECT_EQ(probe->Clicks, 0);
}

TEST_F(UiTest, AHandlerDestroyedWhilePressedIsNotCalledAgain) {
    Image* pad = ImageRect(nullptr, "Pad", {540, 960}, {300, 300});
    auto* probe = pad->GetGameObject()->AddComponent<PointerProbe>();
    PointerDown({270, 480});
    EXPECT_EQ(probe->Downs, 1);
    // The probe is destroyed with its object while it holds the press, so it must not be read
    // after this. The move and release that follow have nobody to go to, and the capture must be
    // gone as well.
    World().DestroyImmediate(pad->GetGameObject());
    PointerMove({280, 480});
    PointerUp({280, 480});
    EXPECT_FALSE(Ui().IsPointerCaptured(-1));
}

}  // namespace

namespace {
using namespace engine;
using derby::test::UiTest;

TEST_F(UiTest, AClickHandlerMayDestroyAnotherTargetReleasedInTheSameFrame) {
    int aClicks = 0, bClicks = 0;
    Image* a = ImageRect(nullptr, "A", {300, 960}, {200, 200});
    Image* b = ImageRect(nullptr, "B", {780, 960}, {200, 200});
    MakeButton(b, bClicks);
    GameObject* bObject = b->GetGameObject();
    // Runs in the middle of the frame's release handling, while finger 2's release over B is still
    // to come. A target found for that finger beforehand would by then point at a destroyed
    // object.
    a->GetGameObject()->AddComponent<Button>()->OnClick.Add([&] {
        ++aClicks;
        World().DestroyImmediate(bObject);
    });
    int cClicks = 0;
    MakeButton(ImageRect(nullptr, "C", {540, 300}, {200, 200}), cClicks);
    const Vector2 onA{150, 480}, onB{390, 480}, onC{270, 150};
    // Finger 2 goes down on C and slides over B; both fingers lift in the same frame, A's first.
    m_input->Queue([=](InputState& s) {
        s.SetTouches({{1, onA, {0, 0}, TouchPhase::Began}, {2, onC, {0, 0}, TouchPhase::Began}});
    });
    StepFrame();
    m_input->Queue([=](InputState& s) {
        s.SetTouches({{1, onA, {0, 0}, TouchPhase::Stationary}, {2, onB, onB - onC, TouchPhase::Moved}});
    });
    StepFrame();
    m_input->Queue([=](InputState& s) {
        // Finger 1 is listed first, so A's click destroys B before finger 2 is handled.
        s.SetTouches({{1, onA, {0, 0}, TouchPhase::Ended}, {2, onB, {0, 0}, TouchPhase::Ended}});
    });
    StepFrame();
    EXPECT_EQ(aClicks, 1);
    // C took the press but the release was elsewhere, and B never had a press, so neither may
    // click even if B had survived.
    EXPECT_EQ(bClicks + cClicks, 0);
    EXPECT_EQ(Ui().Raycast(onB), nullptr);
}

}  // namespace

namespace {
using namespace engine;
using derby::test::UiTest;

TEST_F(UiTest, InstantiatedTemplatesLayOutAndClickOnTheirOwn) {
    auto templ = std::make_unique<GameObject>("Swatch");
    templ->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
    templ->AddComponent<Image>()->SetColor(Color::Green());
    templ->AddComponent<Button>();
    // The world takes over the template and templ is empty afterwards, so the copies are made
    // through GetTemplate.
    World().RegisterTemplate("Swatch", std::move(templ));
    int clicks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        GameObject* swatch =
            World().Instantiate(*World().GetTemplate("Swatch"), m_canvasObject->GetTransform());
        swatch->GetComponent<RectTransform>()->SetAnchoredPosition({200.0f * i, 0});
        // The listener goes on the copy, not the template, so each copy needs its own click list.
        // i is captured by value because the loop variable is gone by the time of the click.
        swatch->GetComponent<Button>()->OnClick.Add([&clicks, i] { ++clicks[i]; });
    }
    Click({125, 25});  // the second copy: 100..150 px
    EXPECT_EQ(clicks[0], 0);
    EXPECT_EQ(clicks[1], 1);
    Click({25, 25});
    EXPECT_EQ(clicks[0], 1);
    // Two images of four corners each, drawn together in the first batch.
    EXPECT_EQ(Ui().FrameBatches().at(0).Vertices.size(), 8u);
}

}  // namespace
