// The garage: the 3D set with its turning stand, and the screen over it (car name, arrows, colour
// swatches, stat bars, buy and play buttons).
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "prefabs/screens/screen_builders.h"
#include "prefabs/screens/ui_builder.h"
#include "screens/color_picker.h"
#include "screens/garage_view.h"
#include "screens/stats_bar.h"
#include "ui/orientation_layout.h"
#include "ui/safe_area_rect_transform.h"
#include "ui/ui_bouncing_scale.h"

using namespace ScreenBuild;

namespace {

void AddMesh(engine::GameObject* go, std::shared_ptr<engine::Mesh> mesh, const engine::Color& color,
             engine::MaterialKind kind = engine::MaterialKind::Lit) {
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        engine::Material::Create(go->GetName(), kind, color));
}

engine::ParticleSystem* AddBurst(engine::GameObject* stand, const char* name, const engine::Color& a,
                                 const engine::Color& b, int count) {
    engine::GameObject* go = stand->AddChild(name);
    go->GetTransform()->SetLocalPosition({0.0f, 0.6f, 0.0f});
    go->GetTransform()->SetLocalRotation(engine::Math::Euler(-90.0f, 0.0f, 0.0f));  // cone points up
    auto* particles = go->AddComponent<engine::ParticleSystem>();
    particles->Looping = false;
    particles->PlayOnAwake = false;
    particles->Duration = 1.0f;
    particles->RateOverTime = 0.0f;
    particles->Bursts = {{0.0f, count, 1, 0.01f}};
    particles->StartLifetime = {0.8f, 1.4f};
    particles->StartSpeed = {4.0f, 9.0f};
    particles->StartSize = {0.25f, 0.5f};
    particles->StartColorMin = a;
    particles->StartColorMax = b;
    particles->GravityModifier = 0.6f;
    particles->ShapeAngle = 40.0f;
    particles->ShapeRadius = 2.0f;
    return particles;
}

// A stat row "<stat>Bar": its title, one segment per level "Bar/b1".."Bar/b5" and the upgrade group, whose
// "+1" badge sits in the gap between the bar and the button, clear of both.
void MakeStatBar(engine::GameObject* stats, const char* stat, const char* title, float y) {
    const std::string name = std::string(stat) + "Bar";
    engine::GameObject* row = MakeRect(stats, name, {0.5f, 1.0f}, {960, 120}, {0, y});
    engine::GameObject* titleRect =
        MakeRect(row, "Title", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {250, 110});
    MakeLabel(titleRect, "Label", title, 46, Palette::Text, engine::TextAnchor::MiddleLeft);
    engine::GameObject* bar =
        MakeRect(row, "Bar", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {366, 70}, {250, 0});
    bar->AddComponent<engine::Image>()->SetColor(Palette::Ink);
    bar->GetComponent<engine::Image>()->SetCornerRadius(16.0f);
    bar->GetComponent<engine::Image>()->SetRaycastTarget(false);
    for (int i = 1; i <= StatsBar::c_segments; ++i) {
        MakePanel(bar, "b" + std::to_string(i), {0.0f, 0.5f}, {62, 50}, {8 + 31 + (i - 1) * 70.0f, 0},
                  Palette::Off, 8.0f);
    }
    engine::GameObject* group =
        MakeRect(row, "ButtonUpgrade", {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {250, 120});
    MakeButton(group, "Button", "0", Palette::Action, {0.5f, 0.5f}, {230, 110}, {0, 0}, 44);
    engine::GameObject* plus =
        MakeRect(group, "+1", {0.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {80, 60}, {-2, 0});
    MakeLabel(plus, "Label", "+1", 44, Palette::Buy);
    engine::GameObject* max = MakeRect(group, "LabelMaxState", {0.5f, 0.5f}, {230, 110});
    MakeLabel(max, "Label", "MAX", 60, Palette::Buy);
    auto* component = row->AddComponent<StatsBar>();
    component->m_colorOff = Palette::Off;
    component->m_colorBase = Palette::Text;
    component->m_colorUpgraded = Palette::Buy;
}

// Where a control goes on a landscape screen (1920x1080 canvas units there): the car keeps the middle,
// the panel moves to the right, the name to the top left, the arrows and the big button to the bottom
// left.
void Landscape(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 size,
               engine::Vector2 position, float scale = 1.0f) {
    auto* layout = go->AddComponent<Vosk::UI::OrientationLayout>();
    layout->m_landscape = {anchor, anchor, pivot, size, position, scale};
}

std::shared_ptr<engine::GameObject> MakeSwatchTemplate() {
    auto swatch = std::make_shared<engine::GameObject>("Swatch");
    swatch->AddComponent<engine::RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 110},
                                                       {0, 0});
    auto* image = swatch->AddComponent<engine::Image>();
    image->SetCornerRadius(55.0f);
    swatch->AddComponent<engine::Button>();
    return swatch;
}

}  // namespace

engine::GameObject* BuildGarageSet(engine::World& world) {
    // Built inactive: nothing in it wakes (the particle systems draw their seeds from the game's random
    // stream) until the garage first shows it.
    engine::GameObject* set = world.CreateGameObject("GarageSet");
    set->SetActive(false);
    // Up and back from the garage camera's aim, so the car stands in the upper half of a portrait frame,
    // clear of the panel of swatches and stats.
    set->GetTransform()->SetPosition({0.0f, 1.4f, 5.0f});
    engine::GameObject* floor = set->AddChild("Floor");
    floor->GetTransform()->SetLocalPosition({0.0f, -0.35f, 0.0f});
    AddMesh(floor, engine::MeshBuilder("GarageFloor").Disc({0, 0, 0}, 40.0f, 48).Build(),
            {0.20f, 0.21f, 0.27f});
    engine::GameObject* backdrop = set->AddChild("Backdrop");
    AddMesh(backdrop,
            engine::MeshBuilder("GarageBackdrop")
                .Box({0.0f, 10.0f, 22.0f}, {80.0f, 24.0f, 1.0f})
                .Box({-24.0f, 10.0f, 8.0f}, {1.0f, 24.0f, 30.0f})
                .Box({24.0f, 10.0f, 8.0f}, {1.0f, 24.0f, 30.0f})
                .Build(),
            {0.30f, 0.33f, 0.45f});
    // Stripes on the back wall carry the arcade look into the 3D set.
    engine::GameObject* stripes = set->AddChild("Stripes");
    AddMesh(stripes,
            engine::MeshBuilder("GarageStripes")
                .Box({0.0f, 4.0f, 21.4f}, {80.0f, 0.8f, 0.2f})
                .Box({0.0f, 5.4f, 21.4f}, {80.0f, 0.3f, 0.2f})
                .Build(),
            {1.0f, 0.76f, 0.10f}, engine::MaterialKind::Unlit);
    engine::GameObject* pivot = set->AddChild("Pivot");
    engine::GameObject* stand = pivot->AddChild("Stand");
    engine::GameObject* plinth = stand->AddChild("Plinth");
    AddMesh(plinth, engine::MeshBuilder("GarageStand").Cylinder({0.0f, -0.2f, 0.0f}, 3.6f, 0.3f, 32).Build(),
            {0.85f, 0.86f, 0.90f});
    AddBurst(stand, "UpgradeParticle", {1.0f, 0.76f, 0.10f}, {1.0f, 1.0f, 1.0f}, 40);
    AddBurst(stand, "BuyParticle", {0.18f, 0.80f, 0.34f}, {1.0f, 0.76f, 0.10f}, 80);
    return set;
}

GarageView* BuildGarageScreen(engine::GameObject* canvas, engine::GameObject* garageSet) {
    engine::GameObject* view = MakeViewObject(canvas, "GarageView");
    engine::GameObject* all = MakeStretched(view, "All");
    all->AddComponent<Vosk::UI::SafeAreaRectTransform>();

    engine::GameObject* nameRect =
        MakeRect(all, "CarName", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {820, 180}, {0, -190});
    // A dark plate under the name keeps the yellow tagline readable over the set's yellow stripes; at
    // this size the longest tagline, wrapped to two lines under the name, stays inside the plate and so
    // clear of the car below.
    auto* plate = nameRect->AddComponent<engine::Image>();
    plate->SetColor({Palette::Panel.r, Palette::Panel.g, Palette::Panel.b, 0.85f});
    plate->SetCornerRadius(36.0f);
    plate->SetRaycastTarget(false);
    engine::Text* name = MakeLabel(nameRect, "LabelName", "NAME\n<color=#FFC21A>TAGLINE</color>", 54);
    name->SetOutline(true, Palette::Ink, 4.0f);

    Landscape(nameRect, {0.0f, 1.0f}, {0.0f, 1.0f}, {820, 200}, {40, -210});
    engine::Button* left =
        MakeButton(all, "LeftArrow", "<", Palette::Neutral, {0.0f, 0.62f}, {150, 190}, {110, 0}, 110);
    Landscape(left->GetGameObject(), {0.0f, 0.0f}, {0.5f, 0.5f}, {150, 190}, {110, 140});
    engine::Button* right =
        MakeButton(all, "RightArrow", ">", Palette::Neutral, {1.0f, 0.62f}, {150, 190}, {-110, 0}, 110);
    Landscape(right->GetGameObject(), {0.0f, 0.0f}, {0.5f, 0.5f}, {150, 190}, {880, 140});

    engine::GameObject* lower =
        MakeRect(all, "ColorsAndStats", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {1020, 620}, {0, 270});
    Landscape(lower, {1.0f, 0.5f}, {1.0f, 0.5f}, {1020, 620}, {-20, -30}, 0.7f);
    auto* lowerImage = lower->AddComponent<engine::Image>();
    lowerImage->SetColor(Palette::Panel);
    lowerImage->SetCornerRadius(40.0f);
    engine::GameObject* colors =
        MakeRect(lower, "Colors", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {920, 130}, {0, -20});
    auto* picker = colors->AddComponent<ColorPicker>();
    picker->m_swatchTemplate = MakeSwatchTemplate();
    engine::GameObject* stats =
        MakeRect(lower, "Stats", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {980, 440}, {0, 20});
    MakeStatBar(stats, "Speed", "SPEED", -75);
    MakeStatBar(stats, "Steer", "STEERING", -215);
    MakeStatBar(stats, "Strength", "STRENGTH", -355);

    engine::Button* play =
        MakeButton(all, "PlayButton", "PLAY", Palette::Play, {0.5f, 0.0f}, {620, 200}, {0, 140}, 100);
    play->GetGameObject()->AddComponent<Vosk::UI::UIBouncingScale>();
    Landscape(play->GetGameObject(), {0.0f, 0.0f}, {0.5f, 0.5f}, {560, 200}, {495, 140});
    engine::Button* buy =
        MakeButton(all, "BuyButton", "0 <sprite=0>", Palette::Buy, {0.5f, 0.0f}, {620, 200}, {0, 140}, 90);
    Landscape(buy->GetGameObject(), {0.0f, 0.0f}, {0.5f, 0.5f}, {560, 200}, {495, 140});
    AddSettingsButton(all);

    auto* component = view->AddComponent<GarageView>();
    component->m_viewId = "garage";
    component->m_hasWallet = true;
    component->m_garageContent.Reset(garageSet);
    component->m_hiddenMaterial =
        engine::Material::Create("CarSilhouette", engine::MaterialKind::Silhouette, {0.05f, 0.05f, 0.08f});
    view->SetActive(true);
    return component;
}
