/*
 * Canvas trees are flattened into one list of graphics in draw order, each with its screen matrix,
 * rectangle, alpha, raycast flag and clip. Drawing walks that list forward to fill the mesh; hit
 * testing walks it backward to find the topmost graphic. The pointer stage turns mouse and touch
 * input into presses, drags, releases and clicks for handler components. The list holds plain
 * pointers, so m_entriesStale marks when it must be rebuilt before the next pointer query, and the
 * render stage rebuilds it regardless.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input_state.h"
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_atlas.h"

namespace engine {
namespace {

// Inverts the 2D part of the matrix. It fails when the determinant is almost zero, as with a
// graphic scaled to nothing on one axis, since no single local point matches then.
bool ScreenToLocal(const Matrix4& m, const Vector2& p, Vector2& local) {
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return false;
    const float px = p.x - m[3][0], py = p.y - m[3][1];
    // With scale 2 and translation (100, 50), the screen point (120, 70) maps back to (10, 10).
    local = {(d * px - b * py) / det, (-c * px + a * py) / det};
    return true;
}

// Gives the axis-aligned box around the transformed corners. For a rotated rectangle it is larger
// than the shape: a 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
Rect ScreenBounds(const Matrix4& m, const Rect& r) {
    const Vector2 corners[4] = {
        {r.X, r.Y}, {r.X, r.Y + r.Height}, {r.X + r.Width, r.Y + r.Height}, {r.X + r.Width, r.Y}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector4 s = m * Vector4(corners[i], 0.0f, 1.0f);
        if (i == 0 || s.x < minX) minX = s.x;
        if (i == 0 || s.x > maxX) maxX = s.x;
        if (i == 0 || s.y < minY) minY = s.y;
        if (i == 0 || s.y > maxY) maxY = s.y;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const float x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    // Rectangles that don't overlap give zero size, never a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

UiSystem::UiSystem(World& world) : WorldSystem(world) {}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    for (const auto& c : m_canvases) {
        // A second entry for the same canvas would put its graphics in the list twice.
        if (c.Get() == canvas) return;
    }
    m_canvases.emplace_back(canvas);
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    std::erase_if(m_canvases, [canvas](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

void UiSystem::UpdateLayout() {
    Collect();
}

void UiSystem::Collect() {
    m_entries.clear();
    m_entriesStale = false;
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c; });
    // Insertion sort: stable, in place (no buffer per frame), and the list is short and nearly sorted.
    for (size_t i = 1; i < m_canvases.size(); ++i) {
        // The strict comparison leaves canvases of equal SortOrder in the order they were
        // registered.
        for (size_t j = i; j > 0 && m_canvases[j]->SortOrder < m_canvases[j - 1]->SortOrder; --j)
            std::swap(m_canvases[j], m_canvases[j - 1]);
    }
    for (const auto& ref : m_canvases) {
        Canvas* canvas = ref.Get();
        if (!canvas || !canvas->IsActiveAndEnabled()) continue;
        canvas->UpdateRoot();
        GameObject* go = canvas->GetGameObject();
        const Transform* parent = go->GetTransform()->GetParent();
        // This is the parent's matrix, not the canvas's own, because CollectTree multiplies in the
        // local transform of the object it visits; passing the canvas's matrix would apply it
        // twice.
        const Matrix4 parentToScreen = parent ? parent->LocalToWorldMatrix() : Matrix4(1.0f);
        CollectTree(go, parentToScreen, Rect{}, 1.0f, true, false, Rect{});
    }
}

// Visits an object before its children and the children in order, so later entries draw on top.
// Alpha, blocks and hasClip are passed by value, so what one object changes reaches its own
// subtree but not its siblings.
void UiSystem::CollectTree(GameObject* go, const Matrix4& parentToScreen, const Rect& parentRect, float alpha,
                           bool blocks, bool hasClip, const Rect& clip) {
    if (!go->ActiveInHierarchy()) return;
    RectTransform* rt = nullptr;
    bool mask = false;
    for (const auto& c : go->Components()) {
        Component* component = c.get();
        if (auto* r = dynamic_cast<RectTransform*>(component)) {
            rt = r;
        } else if (auto* group = dynamic_cast<CanvasGroup*>(component)) {
            if (!group->IsEnabled()) continue;
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while a group that ignores its
            // parents keeps its own 0.5.
            alpha = (group->IgnoreParentGroups ? 1.0f : alpha) * Math::Clamp01(group->Alpha);
            blocks = (group->IgnoreParentGroups || blocks) && group->BlocksRaycasts;
        } else if (dynamic_cast<RectMask*>(component)) {
            mask = component->IsEnabled();
        }
    }
    // Layout runs before the local transform is read below, so the matrix and the rectangle belong
    // to the same layout.
    if (rt) rt->ApplyLayout(parentRect);
    const Transform* t = go->GetTransform();
    const Matrix4 toScreen =
        parentToScreen * Math::TRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
    const Rect rect = rt ? rt->RectIn(parentRect) : parentRect;

    // This needs a second pass over the components, because a CanvasGroup may come after the
    // graphic it affects.
    for (const auto& c : go->Components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->IsEnabled() || !graphic->IsAlive()) continue;
        m_entries.push_back({graphic, toScreen, rect, alpha, blocks, hasClip, clip});
    }
    // The object's own graphics were recorded above with the incoming clip, so a mask cuts its
    // children and not itself. Without a RectTransform the mask has no effect.
    Rect childClip = clip;
    if (mask && rt) {
        const Rect bounds = ScreenBounds(toScreen, rect);
        childClip = hasClip ? Intersect(clip, bounds) : bounds;
        hasClip = true;
    }
    for (int i = 0; i < t->ChildCount(); ++i)
        CollectTree(t->GetChild(i)->GetGameObject(), toScreen, rect, alpha, blocks, hasClip, childClip);
}

Graphic* UiSystem::Raycast(const Vector2& screenPoint) {
    Collect();
    return RaycastCollected(screenPoint);
}

Graphic* UiSystem::RaycastCollected(const Vector2& p) {
    // A handler may have destroyed or moved graphics since the list was made.
    if (m_entriesStale) Collect();
    // The last entry is drawn on top, so the reverse walk meets the topmost graphic first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        const Entry& e = *it;
        if (!e.Blocks || !e.Target->IsRaycastTarget() || !e.Target->IsAlive()) continue;
        if (e.HasClip && !e.Clip.Contains(p.x, p.y)) continue;
        Vector2 local;
        if (!ScreenToLocal(e.LocalToScreen, p, local)) continue;
        // The test runs in the graphic's local space, so rotated and scaled graphics are hit where
        // they are drawn.
        if (e.Target->HitTest(local, e.LocalRect)) return e.Target;
    }
    return nullptr;
}

// Climbs from the hit graphic to the nearest object with an enabled pointer handler. A press on a
// label inside a button thus reaches the button when the label handles nothing itself.
GameObject* UiSystem::HandlerObject(Graphic* hit) {
    if (!hit) return nullptr;
    for (GameObject* go = hit->GetGameObject(); go;) {
        for (const auto& c : go->Components()) {
            if (c->IsEnabled() && dynamic_cast<IPointerHandler*>(c.get())) return go;
        }
        Transform* parent = go->GetTransform()->GetParent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

// Calls fn on the enabled handlers of this one object; the event does not travel on to its
// parents.
template <typename Fn>
void UiSystem::Dispatch(GameObject* target, Fn&& fn) {
    if (!target || !target->ActiveInHierarchy()) return;
    // Handlers may add or destroy components while they run: work from a snapshot of weak references.
    std::vector<Ref<Component>> handlers;
    // The member buffer is borrowed to reuse its memory. A handler that triggers another Dispatch
    // finds a different vector in m_handlers, so the list being walked here stays intact.
    handlers.swap(m_handlers);
    handlers.clear();
    for (const auto& c : target->Components()) {
        if (dynamic_cast<IPointerHandler*>(c.get())) handlers.emplace_back(c.get());
    }
    for (const auto& ref : handlers) {
        // An earlier handler in this loop may have destroyed or disabled this one, so both are
        // checked right before the call.
        Component* c = ref.Get();
        if (!c || !c->IsEnabled()) continue;
        fn(*dynamic_cast<IPointerHandler*>(c));
        m_entriesStale = true;
    }
    handlers.swap(m_handlers);
}

// The result points into m_pointers and is valid only until an entry is added or removed.
UiSystem::Pointer* UiSystem::FindPointer(int id) {
    for (Pointer& p : m_pointers) {
        if (p.Id == id) return &p;
    }
    return nullptr;
}

bool UiSystem::IsPointerCaptured(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        // True only if the press landed on a handler object that still exists; a press on empty
        // space is tracked but not captured.
        if (p.Id == pointerId) return p.Target.Get() != nullptr;
    }
    return false;
}

void UiSystem::PointerDown(int id, const Vector2& position) {
    if (FindPointer(id)) PointerUp(id, position, true);  // a lost release: end the old press first
    GameObject* target = HandlerObject(RaycastCollected(position));
    // The press is stored even without a target, so its later moves and release are recognised. It
    // is stored before the handlers run, so IsPointerCaptured already answers true inside
    // OnPointerDown.
    m_pointers.push_back({id, position, position, Ref<GameObject>(target)});
    PointerEventData e;
    e.PointerId = id;
    e.Position = e.PressPosition = position;
    e.PressTarget = e.Hovered = target;
    Dispatch(target, [&](IPointerHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::PointerMove(int id, const Vector2& position) {
    Pointer* p = FindPointer(id);
    // An unmoved pointer sends no drag, which also keeps stationary touches quiet.
    if (!p || p->Position == position) return;
    PointerEventData e;
    e.PointerId = id;
    e.Position = position;
    e.Delta = position - p->Position;
    e.PressPosition = p->PressPosition;
    e.PressTarget = p->Target.Get();
    // The position is stored before the dispatch, because a handler may change m_pointers and
    // leave p dangling.
    p->Position = position;
    if (e.PressTarget) Dispatch(e.PressTarget, [&](IPointerHandler& h) { h.OnDrag(e); });
}

void UiSystem::PointerUp(int id, const Vector2& position, bool canceled) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    PointerEventData e;
    e.PointerId = id;
    e.Position = position;
    e.Delta = position - p->Position;
    e.PressPosition = p->PressPosition;
    e.PressTarget = p->Target.Get();
    // Everything needed was copied into the event first, since erasing invalidates p. Handlers
    // then run with the pointer already released.
    std::erase_if(m_pointers, [id](const Pointer& q) { return q.Id == id; });
    if (!e.PressTarget) return;
    // What lies under the pointer is settled before OnPointerUp runs, so a handler that moves or
    // hides objects there does not change whether this counts as a click.
    e.Hovered = canceled ? nullptr : HandlerObject(RaycastCollected(position));
    GameObject* target = e.PressTarget;
    // OnPointerUp may destroy the target, so the click is sent only if this reference still holds.
    // It also needs the release to land on the same handler object as the press.
    Ref<GameObject> alive(target);
    Dispatch(target, [&](IPointerHandler& h) { h.OnPointerUp(e); });
    if (!canceled && alive && e.Hovered == target) {
        Dispatch(target, [&](IPointerHandler& h) { h.OnPointerClick(e); });
    }
}

void UiSystem::OnPointerStage() {
    const InputState& in = m_world.GetInput();
    // The mouse uses id -1, and ids from 0 up count as touches. A touch pointer left from earlier
    // frames keeps the touch path active after the last finger is gone, so that it can be
    // cancelled below.
    const bool anyTouchPointer =
        std::any_of(m_pointers.begin(), m_pointers.end(), [](const Pointer& p) { return p.Id >= 0; });
    const bool useTouches = in.TouchCount() > 0 || anyTouchPointer;
    const bool mouseActive = in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0) || in.GetMouseButton(0);
    if (!useTouches && !mouseActive && m_pointers.empty()) return;
    // Only a press or a release asks what lies under the pointer; a drag goes to the pressed object. The
    // hit list is rebuilt on the first such question of the frame, not for every held pointer.
    m_entriesStale = true;

    if (useTouches) {
        // A touch screen also reports its first finger as the mouse; the touches alone are used then.
        if (FindPointer(-1)) PointerUp(-1, in.MousePosition(), true);
        for (const Touch& t : in.Touches()) {
            switch (t.Phase) {
                case TouchPhase::Began:
                    PointerDown(t.FingerId, t.Position);
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    PointerMove(t.FingerId, t.Position);
                    break;
                case TouchPhase::Ended:
                    PointerUp(t.FingerId, t.Position, false);
                    break;
                case TouchPhase::Canceled:
                    PointerUp(t.FingerId, t.Position, true);
                    break;
            }
        }
        // Fingers that vanished without an end are cancelled.
        for (size_t i = 0; i < m_pointers.size();) {
            const int id = m_pointers[i].Id;
            const bool reported = std::any_of(in.Touches().begin(), in.Touches().end(),
                                              [id](const Touch& t) { return t.FingerId == id; });
            if (!reported) {
                // PointerUp erases the entry, so the index stays and the next pointer slides into
                // it. The position is a reference into that entry, and a cancelled release reads
                // it only before the erase.
                PointerUp(id, m_pointers[i].Position, true);
            } else {
                ++i;
            }
        }
        return;
    }
    const Vector2 position = in.MousePosition();
    // Down, move and up are checked in this order so that a press and release reported in the same
    // frame still make a full click.
    if (in.GetMouseButtonDown(0)) PointerDown(-1, position);
    if (in.GetMouseButton(0)) PointerMove(-1, position);
    if (in.GetMouseButtonUp(0)) {
        PointerUp(-1, position, false);
    } else if (!in.GetMouseButton(0) && FindPointer(-1)) {
        // The button is no longer held but no release was reported, so the press ends without a
        // click.
        PointerUp(-1, position, true);
    }
}

void UiSystem::OnRenderStage() {
    if (!m_world.GetSystem<RenderSystem>().Drawing()) return;  // nobody looks: no batches
    Collect();  // entries hold plain pointers: always fresh for the draw
    m_mesh.Clear();
    for (const Entry& e : m_entries) {
        // Fully transparent graphics are skipped only for drawing; they stay in the list and can
        // still be hit by a raycast.
        if (!e.Target->IsAlive() || e.Alpha <= 0.0f) continue;
        // All state must be set before Populate, since the mesh applies it as vertices arrive and
        // batches are chosen.
        m_mesh.SetTransform(e.LocalToScreen);
        m_mesh.SetAlpha(e.Alpha);
        m_mesh.SetClip(e.HasClip, e.Clip);
        m_mesh.SetLocalRect(e.LocalRect);
        e.Target->Populate(m_mesh);
    }
    // Labels are added after the canvases, so they land on top of them.
    DrawOverlay();
    m_mesh.Finish();
    // Hand the canvas to the renderer, which draws screen batches after the 3D scene in list order.
    RenderList& frame = m_world.GetSystem<RenderSystem>().FrameList();
    // Each batch is copied into the frame list, so the mesh keeps its own buffers for the next
    // frame.
    for (const ScreenBatch& batch : FrameBatches())
        frame.AddScreenBatch() = batch;
}

void UiSystem::DrawOverlay() {
    const ApplicationState& app = m_world.GetApplication();
    if (app.Overlay.empty()) return;
    // Used to flip y: on a screen 1080 high, an area at Y 10 with height 20 gets its bottom edge
    // at 1050.
    const float screenHeight = static_cast<float>(app.ScreenHeight);
    const Texture* atlas = &UiAtlas::Get().GetTexture();
    // The last graphic's matrix, alpha and clip are still set in the mesh and would otherwise
    // carry over to the labels.
    m_mesh.SetTransform(Matrix4(1.0f));
    m_mesh.SetAlpha(1.0f);
    m_mesh.SetClip(false, Rect{});
    for (const OverlayLabel& label : app.Overlay) {
        // Overlay rectangles have their origin at the top left; the batches at the bottom left.
        const Rect box{label.Area.X, screenHeight - label.Area.Y - label.Area.Height, label.Area.Width,
                       label.Area.Height};
        ParseRichText(label.Text, true, m_overlayGlyphs);
        TextStyle style;
        style.FontSize = static_cast<float>(std::max(label.FontSize, 1));
        style.Alignment = label.Anchor;
        style.WordWrap = true;
        m_overlayLayout.Build(m_overlayGlyphs, style, box);
        for (const PlacedGlyph& g : m_overlayLayout.Glyphs()) {
            // A glyph with its own colour keeps it but still fades with the label: tint alpha 0.5
            // under label alpha 0.5 gives 0.25.
            const Color c = g.UseBaseColor ? label.TextColor : g.Tint.WithAlpha(g.Tint.a * label.TextColor.a);
            m_mesh.AddRect(atlas, g.Local, g.Uv, c);
        }
    }
}

}  // namespace engine
