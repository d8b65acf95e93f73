#pragma once
// Pointer events of the UI. A component that implements IPointerHandler receives them when the pointer
// goes down on a raycast target of its object or of one of its children (the nearest object upward that
// has a handler takes the event; every enabled handler on that object is called).
#include "engine/base/math.h"
#include "engine/scene/ref.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int PointerId = -1;                 // -1: the mouse; otherwise the touch's finger id
    Vector2 Position{0.0f};             // screen pixels, origin bottom left
    Vector2 Delta{0.0f};                // since the previous event of this pointer
    Vector2 PressPosition{0.0f};        // where it went down
    GameObject* PressTarget = nullptr;  // the object that took the press (null once it was destroyed)
    GameObject* Hovered = nullptr;      // the object with a handler under the pointer now (may be null)
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    // The pointer went down on this object.
    virtual void OnPointerDown(const PointerEventData&) {}
    // The pointer that went down on this object was released (anywhere) or cancelled.
    virtual void OnPointerUp(const PointerEventData&) {}
    // The pointer that went down on this object moved while held.
    virtual void OnDrag(const PointerEventData&) {}
    // Released over the same object it went down on.
    virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace engine
