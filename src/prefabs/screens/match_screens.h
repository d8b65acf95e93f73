#pragma once
// The match's screens on the game canvas: the in-game HUD ("InGameView", id "game"), the results
// ("SuccessView", id "success") and the failed screen ("FailedView", id "failed"). Each view object is
// created active so that its creation hook hides it; call before the view manager collects the views.
namespace engine {
class GameObject;
class World;
}  // namespace engine
class InGameView;
class SuccessView;
class FailedView;

struct MatchScreens {
    InGameView* Hud = nullptr;
    SuccessView* Success = nullptr;
    FailedView* Failed = nullptr;
};

MatchScreens BuildMatchScreens(engine::World& world, engine::GameObject* canvas);
