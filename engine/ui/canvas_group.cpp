/*
 * Works out the combined group state for an object by walking from it towards the root on every
 * call; nothing is cached, so a changed flag counts at the next query.
 */
#include "engine/ui/canvas_group.h"

#include "engine/scene/game_object.h"

namespace engine {
namespace {
template <typename Fn>
void ForEachGroupUpward(const GameObject* object, Fn&& fn) {
    for (const GameObject* go = object; go;) {
        for (const auto& c : go->Components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            // A disabled group is passed over whole, its IgnoreParentGroups included.
            if (!group || !group->IsEnabled()) continue;
            fn(*group);
            // This group has already been counted; only what lies beyond it is left out.
            if (group->IgnoreParentGroups) return;
        }
        const Transform* parent = go->GetTransform()->GetParent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
}
}  // namespace

float CanvasGroup::AlphaInHierarchy(const GameObject* object) {
    float alpha = 1.0f;
    ForEachGroupUpward(object, [&](const CanvasGroup& g) { alpha *= g.Alpha; });
    return alpha;
}
bool CanvasGroup::InteractableInHierarchy(const GameObject* object) {
    bool result = true;
    ForEachGroupUpward(object, [&](const CanvasGroup& g) { result = result && g.Interactable; });
    return result;
}
bool CanvasGroup::BlocksRaycastsInHierarchy(const GameObject* object) {
    bool result = true;
    ForEachGroupUpward(object, [&](const CanvasGroup& g) { result = result && g.BlocksRaycasts; });
    return result;
}

}  // namespace engine
