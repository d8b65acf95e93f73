// The title screen: the game's name, the big launch button and the garage button.
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "prefabs/screens/screen_builders.h"
#include "prefabs/screens/ui_builder.h"
#include "screens/menu_view.h"
#include "ui/orientation_layout.h"
#include "ui/safe_area_rect_transform.h"
#include "ui/ui_bouncing_scale.h"

using namespace ScreenBuild;

// The view object starts inactive, so MenuView gets its id and wallet flag, and its child tree is
// complete, before SetActive(true) at the end lets the creation hook run. The canvas must not be
// null, as it is used unchecked.
MenuView* BuildMenuScreen(engine::GameObject* canvas) {
    engine::GameObject* view = MakeViewObject(canvas, "MenuView");
    engine::GameObject* safe = MakeStretched(view, "SafeArea");
    safe->AddComponent<Vosk::UI::SafeAreaRectTransform>();
    // The pivot is the centre, so the 360 unit high title, placed at -420, covers 240 to 600 units
    // below the top of the safe area.
    engine::GameObject* title = MakeRect(safe, "Title", {0.5f, 1.0f}, {1000, 360}, {0, -420});
    // Landscape (1080 canvas units tall): the title shrinks toward the top, the buttons stack below it.
    title->AddComponent<Vosk::UI::OrientationLayout>()->m_landscape = {
        {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {1000, 360}, {0, -40}, 0.8f};
    engine::Text* name = MakeLabel(title, "Label", "DERBY\n<color=#FFC21A>CRASH ARENA</color>", 150);
    name->SetOutline(true, Palette::Ink, 6.0f);
    name->SetShadow(true, {0, 0, 0, 0.6f}, {6, -8});
    // Both buttons hang on the bottom edge by their centres. In portrait this one covers 450 to
    // 670 units above that edge and the garage button 220 to 380; in landscape they cover 250 to
    // 470 and 70 to 230, which still leaves 20 units between them.
    engine::Button* launch =
        MakeButton(safe, "LaunchButton", "PLAY", Palette::Action, {0.5f, 0.0f}, {680, 220}, {0, 560}, 110);
    launch->GetGameObject()->AddComponent<Vosk::UI::UIBouncingScale>();
    launch->GetGameObject()->AddComponent<Vosk::UI::OrientationLayout>()->m_landscape = {
        {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {680, 220}, {0, 360}};
    engine::Button* garage =
        MakeButton(safe, "GarageButton", "GARAGE", Palette::Neutral, {0.5f, 0.0f}, {520, 160}, {0, 300}, 72);
    garage->GetGameObject()->AddComponent<Vosk::UI::OrientationLayout>()->m_landscape = {
        {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {520, 160}, {0, 150}};
    AddSettingsButton(safe);
    auto* component = view->AddComponent<MenuView>();
    component->m_viewId = "menu";
    component->m_hasWallet = true;
    view->SetActive(true);
    return component;
}
