/*
 * Hierarchy helpers that do nothing when handed null; Clear stops at direct children, while
 * SetLayerRecursively calls itself on each child.
 */
#include "core/utils/transform_utils.h"

#include "engine/scene/world.h"

namespace Vosk::Core::TransformUtils {

void Clear(engine::Transform* trsf) {
    if (!trsf) return;
    engine::World* world = trsf->GetGameObject()->GetWorld();
    if (!world) return;
    // Counting upwards relies on destruction waiting for the end of the frame: the child list must
    // not shrink during the loop, or children would be skipped.
    for (int i = 0; i < trsf->ChildCount(); ++i)
        world->Destroy(trsf->GetChild(i)->GetGameObject());
}

void Reset(engine::Transform* trsf) {
    if (!trsf) return;
    trsf->SetLocalPosition(engine::Vector3(0.0f));
    trsf->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    trsf->SetLocalScale(engine::Vector3(1.0f));
}

void SetLayerRecursively(engine::GameObject* go, int layer) {
    if (!go) return;
    go->SetLayer(layer);
    engine::Transform* trsf = go->GetTransform();
    for (int i = 0; i < trsf->ChildCount(); ++i)
        SetLayerRecursively(trsf->GetChild(i)->GetGameObject(), layer);
}

}  // namespace Vosk::Core::TransformUtils
