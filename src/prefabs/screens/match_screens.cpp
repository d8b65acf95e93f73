#include "prefabs/screens/match_screens.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "prefabs/screens/hud_screen.h"
#include "prefabs/screens/results_screens.h"
#include "prefabs/screens/ui_builder.h"
#include "screens/failed_view.h"
#include "screens/in_game_view.h"
#include "screens/success_view.h"

namespace {

// The view component goes on before activation so that its creation hook sees every child.
template <typename View>
View* FinishView(engine::GameObject* go, const char* id, bool hasWallet) {
    auto* view = go->AddComponent<View>();
    view->m_viewId = id;
    view->m_hasWallet = hasWallet;
    return view;
}

}  // namespace

MatchScreens BuildMatchScreens(engine::World& world, engine::GameObject* canvas) {
    MatchScreens screens;
    if (!canvas) return screens;

    engine::GameObject* hud = ScreenBuild::MakeViewObject(canvas, "InGameView");
    BuildHudWidgets(world, hud);
    screens.Hud = FinishView<InGameView>(hud, "game", false);
    // The car colours carry the kill feed; the reward texts use the HUD's own bold set.
    screens.Hud->m_colorKill = engine::Color(1.0f, 0.25f, 0.20f, 1.0f);
    screens.Hud->m_colorBonus = engine::Color(1.0f, 0.82f, 0.10f, 1.0f);
    screens.Hud->m_colorHeal = engine::Color(0.22f, 0.90f, 0.35f, 1.0f);
    screens.Hud->m_colorOther = engine::Color(0.30f, 0.60f, 1.0f, 1.0f);
    hud->SetActive(true);

    engine::GameObject* success = ScreenBuild::MakeViewObject(canvas, "SuccessView");
    BuildSuccessWidgets(success);
    // The wallet stays up on the results so the collected coins land in it.
    screens.Success = FinishView<SuccessView>(success, "success", true);
    screens.Success->m_firstColor = engine::Color(0.22f, 0.90f, 0.35f, 1.0f);
    screens.Success->m_firstColorBack = engine::Color(0.08f, 0.45f, 0.16f, 1.0f);
    screens.Success->m_lastColor = engine::Color(0.95f, 0.22f, 0.20f, 1.0f);
    screens.Success->m_lastColorBack = engine::Color(0.50f, 0.08f, 0.08f, 1.0f);
    success->SetActive(true);

    engine::GameObject* failed = ScreenBuild::MakeViewObject(canvas, "FailedView");
    BuildFailedWidgets(failed);
    screens.Failed = FinishView<FailedView>(failed, "failed", false);
    failed->SetActive(true);
    return screens;
}
