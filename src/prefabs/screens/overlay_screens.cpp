// The overlays: the coin wallet, the settings pop-up and the timed message.
#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "prefabs/screens/screen_builders.h"
#include "prefabs/screens/ui_builder.h"
#include "screens/message_view.h"
#include "screens/settings_button.h"
#include "screens/settings_pop_up.h"
#include "screens/settings_view.h"
#include "screens/wallet_view.h"
#include "ui/pop_up.h"
#include "ui/safe_area_rect_transform.h"
#include "ui/toggle_button.h"
#include "ui/ui_settings.h"

using namespace ScreenBuild;

namespace {

// A pop-up panel with the two standard animations, playing on real time (shown while paused).
engine::GameObject* MakePopUpPanel(engine::GameObject* parent, engine::Vector2 size,
                                   engine::Vector2 position) {
    // The final argument makes the panel itself take pointer hits, so a press between its controls
    // stops at the panel. BuildMessageScreen turns this off again for its own panel.
    engine::Image* panel =
        MakePanel(parent, "PopUp", {0.5f, 0.5f}, size, position, Palette::Panel, 48.0f, true);
    engine::GameObject* go = panel->GetGameObject();
    auto* animator = go->AddComponent<engine::Animator>();
    animator->UseUnscaledTime = true;
    animator->AddClip(engine::AnimClips::AppearPopUp());
    animator->AddClip(engine::AnimClips::DisappearPopUp());
    return go;
}

// A labelled switch row "<name>" with the switch under "Toggle" (track "Background", knob "Cursor").
void MakeToggleRow(engine::GameObject* content, const char* name, const char* label, float y,
                   int fontSize = 64) {
    // The row hangs from the top of the content by its centre, so y is half a row height more than
    // the row's upper edge. Rows are 150 high and the callers step y by 150: -75, -225 and -375
    // fill 0 to 450 without gaps or overlap.
    engine::GameObject* row = MakeRect(content, name, {0.5f, 1.0f}, {760, 150}, {0, y});
    // The label takes 480 units from the left and the switch 250 from the right, which leaves 30
    // of the row's 760 between them. A longer label needs a smaller font, which is why fontSize
    // can be passed in.
    engine::GameObject* text = MakeRect(row, "Label", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {480, 150});
    MakeLabel(text, "Text", label, fontSize, Palette::Text, engine::TextAnchor::MiddleLeft);
    engine::GameObject* toggleObject =
        MakeRect(row, "Toggle", {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {250, 130});
    engine::GameObject* track = MakeStretched(toggleObject, "Background");
    auto* trackImage = track->AddComponent<engine::Image>();
    // Half of the track's 130 height, which rounds its ends fully; the knob's 59 is half of 118 in
    // the same way and makes it a circle.
    trackImage->SetCornerRadius(65.0f);
    engine::GameObject* knob =
        MakeRect(track, "Cursor", {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {118, 118});
    auto* knobImage = knob->AddComponent<engine::Image>();
    knobImage->SetCornerRadius(59.0f);
    knobImage->SetRaycastTarget(false);
    auto* toggle = toggleObject->AddComponent<Vosk::UI::ToggleButton>();
    toggle->m_colorEnabled = Palette::Play;
    toggle->m_colorDisabled = Palette::Off;
    // Both positions are offsets from the track's right edge, because the knob is anchored and
    // pivoted there. At -6 it keeps a margin of 6 on the right; at -126 its left side lies at 250
    // - 126 - 118 = 6, the same margin on the left. Changing the track or knob width means
    // recomputing the second value.
    toggle->m_selectedPosition = {-6.0f, 0.0f};
    toggle->m_unselectedPosition = {-126.0f, 0.0f};
}

}  // namespace

engine::GameObject* AddSettingsButton(engine::GameObject* parent) {
    // The empty label keeps MakeButton from adding a "Label" child, since the icon is built from
    // panels instead. With the pivot in the centre, 150 units of size at -110 leave 35 units to
    // the parent's top and right edges.
    engine::Button* button =
        MakeButton(parent, "SettingsButton", "", Palette::Neutral, {1.0f, 1.0f}, {150, 150}, {-110, -110});
    // A gear is drawn as a ring of teeth around a hub: three crossed bars and a disc.
    engine::GameObject* go = button->GetGameObject();
    // Turning the bars by 0, 60 and 120 degrees gives six evenly spaced teeth, because both ends
    // of a bar stick out from the hub. The y offset of 2 used by all the parts centres the gear on
    // the button's face, which MakeButton insets by 10 at the bottom but only 6 at the top.
    for (int i = 0; i < 3; ++i) {
        engine::Image* bar =
            MakePanel(go, "Tooth" + std::to_string(i), {0.5f, 0.5f}, {96, 26}, {0, 2}, Palette::Text, 8.0f);
        bar->GetTransform()->SetLocalRotation(engine::Math::Euler(0.0f, 0.0f, 60.0f * static_cast<float>(i)));
    }
    MakePanel(go, "Hub", {0.5f, 0.5f}, {70, 70}, {0, 2}, Palette::Text, 35.0f);
    // The hole is not cut out but painted over the hub, so its colour has to equal the face colour
    // given to MakeButton above, and it has to be added after the hub to be drawn on top.
    MakePanel(go, "Hole", {0.5f, 0.5f}, {30, 30}, {0, 2}, Palette::Neutral, 15.0f);
    go->AddComponent<Vosk::UI::SettingsButton>();
    return go;
}

WalletView* BuildWalletScreen(engine::GameObject* canvas) {
    engine::GameObject* view = MakeViewObject(canvas, "WalletView");
    engine::GameObject* safe = MakeStretched(view, "SafeArea");
    safe->AddComponent<Vosk::UI::SafeAreaRectTransform>();
    // The wallet is itself a button, so the whole bar can be pressed. Its left edge lies at 220 -
    // 190 = 30 and its top 45 units below the safe area's upper edge.
    engine::Button* wallet =
        MakeButton(safe, "Wallet", "", Palette::Panel, {0.0f, 1.0f}, {380, 130}, {220, -110});
    engine::GameObject* walletObject = wallet->GetGameObject();
    engine::GameObject* icon =
        MakeRect(walletObject, "Icon", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {110, 110}, {18, 2});
    MakeLabel(icon, "Coin", "<sprite=0>", 84);
    // With anchors stretched across the wallet, the size is relative to the parent: 380 - 150 =
    // 230 units wide. Shifted right by 60 it covers 135 to 365, just clear of the icon, which ends
    // at 18 + 110 = 128.
    engine::GameObject* amount =
        MakeRect(walletObject, "Label", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-150, 0}, {60, 2});
    auto* label = amount->AddComponent<engine::Text>();
    label->SetFontSize(72);
    label->SetColor(Palette::Buy);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetOutline(true, Palette::Ink, 3.0f);
    label->SetRaycastTarget(false);
    label->SetText("0");
    auto* component = view->AddComponent<WalletView>();
    component->m_viewId = "wallet";
    component->m_fadingTime = 0.25f;
    view->SetActive(true);
    return component;
}

Vosk::UI::SettingsView* BuildSettingsScreen(engine::GameObject* canvas) {
    const Vosk::UI::UiSettings settings = Vosk::UI::LoadUiSettings();
    engine::GameObject* view = MakeViewObject(canvas, "SettingsView");
    // The dim layer takes every press so nothing under the pop-up reacts while it is open.
    engine::GameObject* dim = MakeStretched(view, "Dim");
    dim->AddComponent<engine::Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.55f});
    // 1040 units high: it fits the 1080 units a landscape window has, in both orientations.
    engine::GameObject* popup = MakePopUpPanel(view, {900, 1040}, {0, 0});
    engine::GameObject* title = MakeRect(popup, "Title", {0.5f, 1.0f}, {800, 150}, {0, -100});
    auto* titleText = title->AddComponent<engine::Text>();
    titleText->SetText("SETTINGS");
    titleText->SetFontSize(88);
    titleText->SetAlignment(engine::TextAnchor::MiddleCenter);
    titleText->SetOutline(true, Palette::Ink, 4.0f);
    titleText->SetRaycastTarget(false);
    // The top inset of 200 starts the rows below the title, which covers 25 to 175 units from the
    // panel's upper edge. Positions inside the content count from this inset, not from the panel's
    // edge.
    engine::GameObject* content = MakeStretched(popup, "Content", 0, 170, 0, 200);
    MakeToggleRow(content, "SoundToggle", "SOUND", -75);
    MakeToggleRow(content, "HapticsToggle", "VIBRATION", -225);
    // On: keys and gamepad drive the car in its own frame; off: in screen axes, as the touch stick.
    MakeToggleRow(content, "SteeringToggle", "CAR STEERING", -375, 52);
    MakeButton(content, "SupportButton", "SUPPORT", Palette::Neutral, {0.5f, 1.0f}, {560, 130}, {0, -530},
               52);
    MakeButton(content, "ConsentButton", "PRIVACY", Palette::Off, {0.5f, 1.0f}, {560, 110}, {0, -650}, 44);
    MakeButton(popup, "CloseButton", "OK", Palette::Play, {0.5f, 0.0f}, {420, 130}, {0, 90});
    // The pop-up and the view receive their settings while the view object is still inactive.
    // Activating it earlier would let the creation hooks run with default values or without the
    // rows and buttons above.
    auto* popupComponent = popup->AddComponent<Vosk::UI::SettingsPopUp>();
    popupComponent->m_supportURL = settings.SupportURL;
    popupComponent->m_hasSoundButton = settings.HasSoundButton;
    popupComponent->m_hasHapticsButton = settings.HasHapticsButton;
    auto* component = view->AddComponent<Vosk::UI::SettingsView>();
    component->m_viewId = "settings";
    component->m_fadingTime = 0.2f;
    component->m_PauseTimeScale = settings.PauseTimeScale;
    view->SetActive(true);
    return component;
}

Vosk::UI::MessageView* BuildMessageScreen(engine::GameObject* canvas) {
    const Vosk::UI::UiSettings settings = Vosk::UI::LoadUiSettings();
    engine::GameObject* view = MakeViewObject(canvas, "MessageView");
    // The panel is centred 420 units above the middle of the canvas and reaches up to 520. Half of
    // a 1080 unit high landscape canvas is 540, so the same position fits both orientations
    // without a separate landscape layout.
    engine::GameObject* popup = MakePopUpPanel(view, {860, 200}, {0, 420});
    popup->GetComponent<engine::Image>()->SetRaycastTarget(false);  // never in the way of the screen under it
    // No text is set in this builder; the insets leave a message 800 by 180 units, so long texts
    // have to fit that area at size 64.
    engine::GameObject* text = MakeStretched(popup, "Text", 30, 10, 30, 10);
    auto* label = text->AddComponent<engine::Text>();
    label->SetFontSize(64);
    label->SetColor(Palette::Buy);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetOutline(true, Palette::Ink, 3.0f);
    label->SetRaycastTarget(false);
    popup->AddComponent<Vosk::UI::PopUp>();
    // As with the other overlays, id and times are filled in before activation. The display time
    // comes from the loaded settings, while the fade of 0.2 seconds is fixed here.
    auto* component = view->AddComponent<Vosk::UI::MessageView>();
    component->m_viewId = "message";
    component->m_fadingTime = 0.2f;
    component->m_displayTime = settings.MessageDisplayTime;
    view->SetActive(true);
    return component;
}
