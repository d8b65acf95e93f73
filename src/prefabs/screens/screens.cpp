/*
 * Creates the canvas, hangs every screen under it and then sets up the manager that links
 * application states to those screens. The manager comes last because it needs the finished views,
 * each already activated by its builder. Only the canvas and the manager are handed back.
 */
#include "prefabs/screens/screens.h"

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "prefabs/screens/match_screens.h"
#include "prefabs/screens/screen_builders.h"
#include "ui/ui_manager.h"

engine::GameObject* BuildUiCanvas(engine::World& world) {
    engine::GameObject* go = world.CreateGameObject(c_uiCanvasName);
    go->AddComponent<engine::RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->ReferenceResolution = {1080.0f, 1920.0f};
    // Width and height count equally. At 1920x1080 the ratios 1.78 and 0.56 cancel out, giving a
    // canvas 1080 units high, which the landscape layouts rely on.
    canvas->MatchWidthOrHeight = 0.5f;
    return go;
}

ScreensScene BuildScreens(engine::World& world) {
    ScreensScene scene;
    scene.CanvasObject = BuildUiCanvas(world);
    scene.Canvas = scene.CanvasObject->GetComponent<engine::Canvas>();

    engine::GameObject* canvas = scene.CanvasObject;
    // Full screens first, overlays after: later siblings draw on top.
    BuildMenuScreen(canvas);
    BuildGarageScreen(canvas, BuildGarageSet(world));
    BuildMatchScreens(world, canvas);  // HUD and results
    BuildWalletScreen(canvas);
    BuildMessageScreen(canvas);
    BuildSettingsScreen(canvas);

    engine::GameObject* managerObject = world.CreateGameObject("UIManager");
    // Kept inactive until canvas and links are set, so the manager does not start without them.
    // The second string of each pair must equal a view's m_viewId.
    managerObject->SetActive(false);
    scene.Views = managerObject->AddComponent<Vosk::UI::UIManager>();
    scene.Views->m_targetCanvas.Reset(scene.Canvas);
    scene.Views->m_autolinkedViews = {{"menu", "menu"},
                                      {"garage", "garage"},
                                      {"game", "game"},
                                      {"success", "success"},
                                      {"failed", "failed"}};
    managerObject->SetActive(true);
    return scene;
}
