#pragma once
// Builds the UI of the game scene: the one canvas "UICanvas", every screen under it (each created active
// so that its creation hook hides it), the 3D garage set, and last the view manager with the links from
// application states to screens. Call after the state machine and the meta-game managers exist and
// before the game manager enters the first state.
namespace engine {
class Canvas;
class GameObject;
class World;
}  // namespace engine
namespace Vosk::UI {
class UIManager;
}

struct ScreensScene {
    engine::GameObject* CanvasObject = nullptr;  // "UICanvas"
    engine::Canvas* Canvas = nullptr;
    Vosk::UI::UIManager* Views = nullptr;
};

// Name of the canvas root object; screens are its children (for example "UICanvas/MenuView").
inline constexpr const char* c_uiCanvasName = "UICanvas";

// The canvas alone: screen space, laid out for a 1080x1920 portrait reference (scaled to any screen).
engine::GameObject* BuildUiCanvas(engine::World& world);

ScreensScene BuildScreens(engine::World& world);
