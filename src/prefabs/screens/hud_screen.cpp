#include "prefabs/screens/hud_screen.h"

#include <memory>

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "input/virtual_stick.h"
#include "prefabs/screens/hud_widgets.h"
#include "screens/car_pointer.h"
#include "screens/car_pointers.h"
#include "screens/cars_counter.h"
#include "screens/count_down.h"
#include "screens/damage_state.h"
#include "screens/message_log.h"
#include "screens/message_log_bloc.h"
#include "screens/reward_text_ingame.h"
#include "ui/orientation_layout.h"

using engine::TextAnchor;
using engine::Vector2;
using namespace MatchWidgets;

namespace {

// On a landscape screen the canvas keeps its scale while the height shrinks to about half: the corner
// panels would take twice their share of the height. They keep their corners and shrink.
void Landscape(engine::GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position,
               float scale) {
    go->AddComponent<Vosk::UI::OrientationLayout>()->m_landscape = {anchor, anchor,   pivot,
                                                                    size,   position, scale};
}

// A pointer: an arrow (turned toward its car while pinned to the edge) or a marker above the car with
// the pilot's login. Both "Inner" images and the login take the car's colour.
std::unique_ptr<engine::GameObject> BuildCarPointer() {
    auto root = std::make_unique<engine::GameObject>(c_carPointerTemplate);
    root->AddComponent<engine::RectTransform>()->Set({0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}, {0, 0});
    root->AddComponent<CarPointer>();

    // The arrow points along +x at no rotation; its body sits inside the screen edge.
    engine::GameObject* off = Rect(root.get(), "OffScreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1});
    engine::GameObject* outline =
        Rect(off, "Outline", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {96, 64}, {-6, 0});
    AddImage(outline, c_ink, 18.0f);
    engine::GameObject* inner = Rect(off, "Inner", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {82, 50}, {-13, 0});
    AddImage(inner, c_white, 14.0f);
    engine::GameObject* tip = Rect(off, "Tip", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {22, 22}, {-2, 0});
    AddImage(tip, c_ink, 11.0f);

    // The marker floats above the car, the login above it.
    engine::GameObject* on = Rect(root.get(), "OnScreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1});
    engine::GameObject* ring = Rect(on, "Ring", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {48, 48}, {0, 70});
    AddImage(ring, c_ink, 24.0f);
    engine::GameObject* dot = Rect(on, "Inner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {34, 34}, {0, 70});
    AddImage(dot, c_white, 17.0f);
    engine::GameObject* nick =
        Rect(on, "NickName", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {420, 56}, {0, 100});
    // Dark car colours on dark ground: the outline keeps the login readable on anything.
    AddLabel(nick, "", 40, TextAnchor::LowerCenter)->SetOutline(true, c_ink, 3.0f);
    return root;
}

// One kill-feed line, anchored to the top of the feed: a dark strip with the rich-text label.
std::unique_ptr<engine::GameObject> BuildMessageLog() {
    auto root = std::make_unique<engine::GameObject>(c_messageLogTemplate);
    root->AddComponent<engine::RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 62}, {0, 0});
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<MessageLog>();
    AddImage(root.get(), c_panel, 20.0f);
    engine::GameObject* label = Fill(root.get(), "Label", 0.0f);
    label->GetComponent<engine::RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {-36, -8}, {0, 0});
    engine::Text* text = AddLabel(label, "", 36, TextAnchor::MiddleLeft);
    text->SetWordWrap(false);
    // A login in a dark car colour on the dark strip would vanish: a light outline keeps it apart.
    text->SetOutline(true, engine::Color(1.0f, 1.0f, 1.0f, 0.85f), 2.0f);
    return root;
}

void BuildCarsCounter(engine::GameObject* view) {
    engine::GameObject* panel = Rect(view, "CarsCounterPanel", {0, 1}, {0, 1}, {0, 1}, {300, 120}, {36, -48});
    Landscape(panel, {0, 1}, {0, 1}, {300, 120}, {36, -36}, 0.7f);
    AddImage(panel, c_panel, 36.0f);
    engine::GameObject* icon = Rect(panel, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {64, 64}, {24, 0});
    AddImage(icon, c_yellow, 14.0f);
    engine::GameObject* counter = Rect(panel, "CarsCounter", {0, 0}, {1, 1}, {0, 0.5f}, {-110, 0}, {100, 0});
    AddLabel(counter, "0/0", 68, TextAnchor::MiddleLeft, c_yellow);
    counter->AddComponent<CarsCounter>();
}

// The player's car seen from above, front up: two columns of three zones.
void BuildDamageState(engine::GameObject* view) {
    engine::GameObject* root = Rect(view, "DamageState", {1, 1}, {1, 1}, {1, 1}, {190, 300}, {-36, -48});
    Landscape(root, {1, 1}, {1, 1}, {190, 300}, {-36, -36}, 0.7f);
    auto* state = root->AddComponent<DamageState>();
    state->m_green = engine::Color(0.22f, 0.90f, 0.35f, 1.0f);
    state->m_orange = engine::Color(1.0f, 0.60f, 0.10f, 1.0f);
    state->m_red = engine::Color(0.95f, 0.15f, 0.15f, 1.0f);
    engine::GameObject* background = Fill(root, "Background");
    AddImage(background, c_panel, 48.0f);
    const char* zones[3][2] = {{"FrontL", "FrontR"}, {"MiddleL", "MiddleR"}, {"BackL", "BackR"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            const Vector2 position{column == 0 ? -36.0f : 36.0f, 88.0f - row * 88.0f};
            engine::GameObject* zone = Rect(background, zones[row][column], {0.5f, 0.5f}, {0.5f, 0.5f},
                                            {0.5f, 0.5f}, {62, 78}, position);
            AddImage(zone, state->m_green, 16.0f);
        }
    }
}

void BuildCountDown(engine::GameObject* view) {
    engine::GameObject* root =
        Rect(view, "CountDown", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 320}, {0, 120});
    root->AddComponent<CountDown>();
    engine::GameObject* text = Fill(root, "Text");
    AddLabel(text, "", 230, TextAnchor::MiddleCenter, c_yellow)->SetWordWrap(false);
    text->GetTransform()->SetLocalScale(engine::Vector3(0.0f));
}

void BuildRewardText(engine::GameObject* view) {
    engine::GameObject* root = Rect(view, "RewardText", {0, 0.7f}, {1, 0.7f}, {0.5f, 0.5f}, {0, 180}, {0, 0});
    auto* animator = root->AddComponent<engine::Animator>();
    animator->AddClip(engine::AnimClips::PopIn("Pop", 0.35f));
    root->AddComponent<RewardTextIngame>();
    engine::GameObject* label = Fill(root, "Label");
    AddLabel(label, "", 120, TextAnchor::MiddleCenter)->SetWordWrap(false);
}

void BuildFeed(engine::GameObject* view) {
    engine::GameObject* feed = Rect(view, "MessageLogBloc", {0, 1}, {0, 1}, {0, 1}, {680, 300}, {36, -200});
    Landscape(feed, {0, 1}, {0, 1}, {680, 300}, {36, -140}, 0.7f);  // under the shrunk counter
    feed->AddComponent<MessageLogBloc>()->m_lineTemplate = c_messageLogTemplate;
}

void BuildStick(engine::GameObject* view) {
    engine::GameObject* base =
        Rect(view, "VirtualStick", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {260, 260}, {0, 330});
    Landscape(base, {0.5f, 0}, {0.5f, 0.5f}, {260, 260}, {0, 220}, 0.75f);
    AddImage(base, engine::Color(1, 1, 1, 0.18f), 130.0f);
    engine::GameObject* ring = Fill(base, "Ring", 14.0f);
    AddImage(ring, engine::Color(0.07f, 0.06f, 0.14f, 0.35f), 116.0f);
    engine::GameObject* knob = Rect(base, "Stick", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 120});
    AddImage(knob, c_yellow, 60.0f);
    // The knob travels in screen pixels; about a third of the base's radius on a phone-sized screen.
    base->AddComponent<VirtualStick>()->m_maxAmplitude = 45.0f;
}

}  // namespace

void RegisterHudTemplates(engine::World& world) {
    world.RegisterTemplate(c_carPointerTemplate, BuildCarPointer());
    world.RegisterTemplate(c_messageLogTemplate, BuildMessageLog());
}

engine::GameObject* BuildHudWidgets(engine::World& world, engine::GameObject* view) {
    RegisterHudTemplates(world);
    // Behind everything else: the pointers ride on the cars in the 3D view.
    engine::GameObject* pointers = Fill(view, "CarPointers");
    auto* carPointers = pointers->AddComponent<CarPointers>();
    carPointers->m_pointerTemplate = c_carPointerTemplate;
    carPointers->m_keepClearOf = {"MessageLogBloc", "CarsCounterPanel", "DamageState"};
    BuildFeed(view);
    BuildCarsCounter(view);
    BuildDamageState(view);
    BuildRewardText(view);
    BuildCountDown(view);
    BuildStick(view);
    return view;
}
