#pragma once
// The in-game HUD: the templates of its repeated parts and the view's widget tree.
//
// Child paths below the view ("InGameView"):
//   CarsCounterPanel/CarsCounter          alive counter label (CarsCounter)
//   DamageState/Background/<zone>         six zone images, zones FrontL FrontR MiddleL MiddleR BackL BackR
//   CountDown/Text                        countdown label (CountDown on "CountDown")
//   RewardText/Label                      reward text (RewardTextIngame + Animator on "RewardText")
//   MessageLogBloc                        kill feed (lines from the "MessageLog" template)
//   CarPointers                           opponent pointers (from the "CarPointer" template)
//   VirtualStick/Stick                    the driving stick and its knob
namespace engine {
class GameObject;
class World;
}  // namespace engine

// Names of the registered templates.
inline constexpr const char* c_carPointerTemplate = "CarPointer";
inline constexpr const char* c_messageLogTemplate = "MessageLog";

// Registers "CarPointer" and "MessageLog" (a second call replaces them).
void RegisterHudTemplates(engine::World& world);
// Builds the HUD's widgets under `view` (a full-screen rectangle); the view component is added by the
// caller. Returns `view`.
engine::GameObject* BuildHudWidgets(engine::World& world, engine::GameObject* view);
