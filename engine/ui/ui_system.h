#pragma once
// Runs the canvases: layout every frame, pointer events in the pointer stage (press, release, click,
// drag to the topmost raycast target's handler), and the frame's screen batches in the render stage (the
// canvases in sort order, then the immediate-mode overlay labels on top).
#include <vector>

#include "engine/render/screen_batch.h"
#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

class Canvas;
class Component;
class Graphic;
class GameObject;

class UiSystem : public WorldSystem {
public:
    explicit UiSystem(World& world);

    void OnPointerStage() override;
    void OnRenderStage() override;

    // The batches built by the last render stage, in draw order.
    const std::vector<ScreenBatch>& FrameBatches() const { return m_mesh.Batches(); }

    // Lays out every canvas now (also done at the start of the pointer and render stages).
    void UpdateLayout();
    // Topmost raycast target under a screen point, after laying out; null when none (or blocked).
    Graphic* Raycast(const Vector2& screenPoint);
    // Whether a pointer at this point would hit the UI (for game input that must ignore UI touches).
    bool IsPointerOverUi(const Vector2& screenPoint) { return Raycast(screenPoint) != nullptr; }
    // Whether a pointer is currently held on the UI (went down on a raycast target).
    bool IsPointerCaptured(int pointerId) const;

    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    const std::vector<Ref<Canvas>>& Canvases() const { return m_canvases; }

private:
    struct Entry {
        Graphic* Target;
        Matrix4 LocalToScreen;
        Rect LocalRect;
        float Alpha;
        bool Blocks;
        bool HasClip;
        Rect Clip;
    };
    struct Pointer {
        int Id;
        Vector2 Position;
        Vector2 PressPosition;
        Ref<GameObject> Target;  // object whose handlers took the press; null: pressed on nothing
    };

    void Collect();
    void CollectTree(GameObject* object, const Matrix4& parentToScreen, const Rect& parentRect, float alpha,
                     bool blocks, bool hasClip, const Rect& clip);
    Graphic* RaycastCollected(const Vector2& screenPoint);
    static GameObject* HandlerObject(Graphic* hit);
    template <typename Fn>
    void Dispatch(GameObject* target, Fn&& fn);
    void PointerDown(int id, const Vector2& position);
    void PointerMove(int id, const Vector2& position);
    void PointerUp(int id, const Vector2& position, bool canceled);
    Pointer* FindPointer(int id);
    void DrawOverlay();

    std::vector<Ref<Canvas>> m_canvases;
    std::vector<Ref<Component>> m_handlers;  // scratch for one dispatch
    std::vector<Entry> m_entries;
    bool m_entriesStale = true;  // handlers ran since the last collect: the scene may have changed
    std::vector<Pointer> m_pointers;
    UiMesh m_mesh;
    std::vector<RichGlyph> m_overlayGlyphs;
    TextLayout m_overlayLayout;
};

}  // namespace engine
