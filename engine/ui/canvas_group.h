#pragma once
// Opacity and input switch for a whole subtree: the alphas multiply down the tree, and so do (as AND)
// interactable and blocks-raycasts, unless a group ignores its parents' groups.
#include "engine/scene/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    float Alpha = 1.0f;          // 0..1
    bool Interactable = true;    // buttons below may be used
    bool BlocksRaycasts = true;  // graphics below can be hit by the pointer
    bool IgnoreParentGroups = false;

    // Combined state of every enabled group from `object` upward.
    static float AlphaInHierarchy(const GameObject* object);
    static bool InteractableInHierarchy(const GameObject* object);
    static bool BlocksRaycastsInHierarchy(const GameObject* object);
};

}  // namespace engine
