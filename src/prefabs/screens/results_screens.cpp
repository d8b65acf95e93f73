/*
 * Fills an existing view object with the widgets of the results or the failed screen, and leaves
 * adding the view component and activating the object to the caller. Child names and nesting are
 * the contract with the screens, since neither builder returns a pointer to what it made. Widgets
 * are placed for portrait first, and those of the results that must move get a second placement
 * for landscape. Creation order is also drawing order, from the backdrop up to the confetti.
 */
#include "prefabs/screens/results_screens.h"

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particle_system.h"
#include "prefabs/screens/hud_widgets.h"
#include "prefabs/screens/ui_builder.h"
#include "ui/orientation_layout.h"

using engine::TextAnchor;
using engine::Vector2;
using namespace MatchWidgets;

namespace {

// On a landscape screen the panel moves left and the cup and the button stand in a column at its right.
void Landscape(engine::GameObject* go, Vector2 size, Vector2 position, float scale = 1.0f) {
    // All anchors become the screen centre here, so a landscape position is an offset from the
    // middle whatever anchor the widget has in portrait. The size must be passed again because the
    // whole placement is given anew.
    go->AddComponent<Vosk::UI::OrientationLayout>()->m_landscape = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                                    size,         position,     scale};
}

// One row per particle system in Confetti, whose loop runs exactly twice: warm colours for the
// parent, cool ones for the child. Each row holds the two ends of that system's colour range.
const engine::Color c_rainbow[][2] = {
    {{1.0f, 0.25f, 0.35f, 1}, {1.0f, 0.85f, 0.15f, 1}},
    {{0.20f, 0.85f, 0.45f, 1}, {0.25f, 0.55f, 1.0f, 1}},
};

// A confetti system with a second, differently coloured one as its child (both play together).
engine::UIParticleSystem* Confetti(engine::GameObject* parent, const char* name, Vector2 anchor,
                                   bool shower) {
    // The first pass puts a system on this object and the second on its child "Second", because
    // one system carries just one pair of colours. The parent's system is returned, as it stands
    // for both.
    engine::GameObject* go = Rect(parent, name, anchor, anchor, {0.5f, 0.5f}, {10, 10});
    engine::UIParticleSystem* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* host =
            i == 0 ? go : Rect(go, "Second", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
        auto* ps = host->AddComponent<engine::UIParticleSystem>();
        ps->SetRaycastTarget(false);
        ps->ColorA = c_rainbow[i][0];
        ps->ColorB = c_rainbow[i][1];
        ps->SizeMin = 14;
        ps->SizeMax = 26;
        ps->RotationMax = 360;
        ps->AngularVelocityMin = -360;
        ps->AngularVelocityMax = 360;
        ps->Drag = 0.6f;
        if (shower) {
            // The shower emits 60 pieces a second for 2.5 seconds, 150 per system and 300 for the
            // pair. It starts spread over a radius of 500 and points down, so with weak gravity
            // the pieces drift from the anchor rather than shoot out.
            ps->Duration = 2.5f;
            ps->EmissionRate = 60;
            ps->ShapeRadius = 500;
            ps->Direction = -90;
            ps->Spread = 30;
            ps->SpeedMin = 150;
            ps->SpeedMax = 300;
            ps->LifetimeMin = 2.5f;
            ps->LifetimeMax = 3.5f;
            ps->Gravity = {0, -200};
        } else {
            // The blast releases its 70 pieces per system at once, 140 for the pair. High speed
            // with gravity seven times that of the shower makes them fly out and then drop
            // quickly.
            ps->Bursts = {{0.0f, 70}};
            ps->SpeedMin = 600;
            ps->SpeedMax = 1300;
            ps->LifetimeMin = 1.2f;
            ps->LifetimeMax = 2.0f;
            ps->Gravity = {0, -1400};
        }
        if (i == 0) first = ps;
    }
    return first;
}

}  // namespace

// The backdrop must come first and the confetti last, or the dark layer would cover the panel or
// the panel the confetti. The particle systems ignore pointer hits, so the buttons beneath them
// can still be pressed.
void BuildSuccessWidgets(engine::GameObject* view) {
    // The panel pops in as a whole (scale only: the view's own fade drives its opacity).
    view->AddComponent<engine::Animator>()->AddClip(engine::AnimClips::PopIn("Intro", 0.4f));
    engine::GameObject* backdrop = Fill(view, "Backdrop");
    AddImage(backdrop, engine::Color(0.05f, 0.04f, 0.12f, 0.72f), 0.0f, true);

    engine::GameObject* cup = Rect(view, "Cup", {0.5f, 0.83f}, {0.5f, 0.83f}, {0.5f, 0.5f}, {220, 220});
    AddImage(cup, c_yellow, 60.0f);
    // The outline is switched off because these digits are already in the dark ink colour on
    // yellow.
    AddLabel(Fill(cup, "Label"), "#1", 110, TextAnchor::MiddleCenter, c_ink)->SetOutline(false);
    // In landscape the cup, the collect button and the replay button share x = 520. The panel, 920
    // wide at scale 0.95 and centred at -380, ends at 57, well left of the column, whose widest
    // button starts at 220.
    Landscape(cup, {220, 220}, {520, 250});

    engine::GameObject* infos =
        Rect(view, "AllInfos", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {920, 860}, {0, 60});
    AddImage(infos, c_panel, 56.0f);
    Landscape(infos, {920, 860}, {-380, -20}, 0.95f);
    // Anchored to the panel's top edge by its centre, the 120 unit high badge sticks out 60 units
    // above the panel.
    engine::GameObject* rank = Rect(infos, "Rank", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {520, 120}, {0, 0});
    AddImage(rank, ScreenBuild::Palette::Action, 44.0f);
    AddLabel(Fill(rank, "Label"), "Round 1", 64, TextAnchor::MiddleCenter);

    engine::GameObject* data = Fill(infos, "Data", 30.0f);
    // The rows of the panel hang by their upper edges, so each y is where a row starts: the badge
    // covers 90 to 270, the kill count 300 to 390 and the gauge 430 to 560. The arena notice is
    // tied to the bottom instead.
    engine::GameObject* position =
        Rect(data, "Position", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {700, 180}, {0, -90});
    AddImage(position, engine::Color(1, 0, 0, 1), 60.0f);
    engine::GameObject* front = Fill(position, "PositionFront", 12.0f);
    AddImage(front, engine::Color(1, 0, 0, 1), 50.0f);
    AddLabel(Fill(position, "Label"), "", 92, TextAnchor::MiddleCenter);

    engine::GameObject* destroyed =
        Rect(data, "DestroyedVehicles", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {760, 90}, {0, -300});
    AddLabel(Fill(destroyed, "Label"), "", 56, TextAnchor::MiddleCenter);

    engine::GameObject* container =
        Rect(data, "GaugeContainer", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {800, 130}, {0, -430});
    engine::GameObject* gauge = Fill(container, "Gauge");
    // Negative widths shorten a stretched bar: 800 - 100 = 700 for the dark back and 800 - 112 =
    // 688 for the fill, so a rim of 6 units at the ends and 7 above and below stays visible.
    engine::GameObject* back = Rect(gauge, "GaugeBack", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-100, 64});
    AddImage(back, c_ink, 32.0f);
    engine::GameObject* content = Rect(gauge, "ContentGauge", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-112, 50});
    engine::Image* fill = AddImage(content, c_yellow, 0.0f);
    // The fill amount, not the width, shows the progress, so the bar keeps its size and starts
    // empty at 0.
    fill->SetType(engine::ImageType::Filled);
    fill->SetFillMethod(engine::FillMethod::Horizontal);
    fill->SetFillOrigin(0);
    fill->SetFillAmount(0.0f);
    for (const char* side : {"IcoLeft", "IcoRight"}) {
        // The fourth letter is the first that differs between "IcoLeft" and "IcoRight", so
        // renaming these children breaks the test. Each icon is centred on an end of the gauge and
        // reaches 65 units inward, covering the bar's end, which starts at 50.
        const bool left = side[3] == 'L';
        engine::GameObject* ico = Rect(gauge, side, {left ? 0.0f : 1.0f, 0.5f}, {left ? 0.0f : 1.0f, 0.5f},
                                       {0.5f, 0.5f}, {130, 130}, {0, 0});
        AddImage(ico, left ? ScreenBuild::Palette::Play : ScreenBuild::Palette::Neutral, 65.0f);
        AddLabel(Fill(ico, "Label"), "", 60, TextAnchor::MiddleCenter);
    }

    engine::GameObject* arena =
        Rect(data, "NextArenaLabel", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {800, 110}, {0, 30});
    // A separate animator lets the notice pop in on its own, independent of the "Intro" clip on
    // the view.
    arena->AddComponent<engine::Animator>()->AddClip(engine::AnimClips::PopIn("Notice", 0.35f));
    AddLabel(Fill(arena, "Label"), "", 60, TextAnchor::MiddleCenter, c_yellow);

    // This holder has no image of its own; it groups the button and the coin burst so that one
    // landscape placement moves both.
    engine::GameObject* next =
        Rect(view, "NextButton", {0.5f, 0.13f}, {0.5f, 0.13f}, {0.5f, 0.5f}, {600, 190});
    Landscape(next, {600, 190}, {520, -220});
    // The "0" also matters for the structure: with an empty text MakeButton would create no
    // "Label" child to show the coin count in.
    ScreenBuild::MakeButton(next, "PlayButton", "0", ScreenBuild::Palette::Play, {0.5f, 0.5f}, {600, 190},
                            {0, 0}, 84);
    engine::GameObject* burst =
        Rect(next, "CoinsExplode", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    auto* coins = burst->AddComponent<engine::UIParticleSystem>();
    coins->SetRaycastTarget(false);
    coins->ParticleSprite = {};
    coins->ColorA = c_yellow;
    coins->ColorB = engine::Color(1.0f, 0.95f, 0.45f, 1);
    coins->Bursts = {{0.0f, 40}};
    coins->SpeedMin = 500;
    coins->SpeedMax = 1100;
    coins->SizeMin = 30;
    coins->SizeMax = 44;
    coins->LifetimeMin = 0.7f;
    coins->LifetimeMax = 1.1f;
    coins->Gravity = {0, -1600};

    // Under the collect button, smaller and in the neutral colour: the way out stays the obvious one.
    engine::Button* watch =
        ScreenBuild::MakeButton(view, "WatchAgainButton", "WATCH AGAIN", ScreenBuild::Palette::Neutral,
                                {0.5f, 0.045f}, {440, 110}, {0, 0}, 52);
    // This continues the landscape column: the collect button ends at -315 and this one covers
    // -345 to -455, inside the lower half of a 1080 unit high canvas.
    Landscape(watch->GetGameObject(), {440, 110}, {520, -400});

    Confetti(view, "ConfettiBlastRainbow", {0.5f, 0.75f}, false);
    Confetti(view, "ConfettiShowerRainbow", {0.5f, 1.0f}, true);
}

// No landscape placement is needed, as the anchors are fractions of the height. On a canvas 1080
// high the title covers about 560 to 780 units from the bottom and the button 234 to 414.
void BuildFailedWidgets(engine::GameObject* view) {
    engine::GameObject* backdrop = Fill(view, "Backdrop");
    AddImage(backdrop, engine::Color(0.05f, 0.04f, 0.12f, 0.8f), 0.0f, true);
    engine::GameObject* title = Rect(view, "Title", {0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 0.5f}, {1000, 220});
    AddLabel(title, "WRECKED!", 150, TextAnchor::MiddleCenter, ScreenBuild::Palette::Action);
    ScreenBuild::MakeButton(view, "RetryButton", "RETRY", ScreenBuild::Palette::Play, {0.5f, 0.3f},
                            {560, 180}, {0, 0}, 84);
}
