#pragma once
// One builder per screen of this folder. Each adds its view object under the canvas (active when it
// returns, so the view's creation hook has hidden it) with the child names the screen looks up.
namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace Vosk::UI {
class MessageView;
class SettingsView;
}  // namespace Vosk::UI
class GarageView;
class MenuView;
class WalletView;

MenuView* BuildMenuScreen(engine::GameObject* canvas);
WalletView* BuildWalletScreen(engine::GameObject* canvas);
Vosk::UI::SettingsView* BuildSettingsScreen(engine::GameObject* canvas);
Vosk::UI::MessageView* BuildMessageScreen(engine::GameObject* canvas);
// The 3D garage set (root "GarageSet": floor disc, backdrop, "Pivot/Stand" with its two particle
// systems), hidden until the garage opens.
engine::GameObject* BuildGarageSet(engine::World& world);
GarageView* BuildGarageScreen(engine::GameObject* canvas, engine::GameObject* garageSet);
// A round "SettingsButton" in the top right corner of `parent`, opening the settings overlay.
engine::GameObject* AddSettingsButton(engine::GameObject* parent);
