#pragma once
// Small helpers over the scene hierarchy.
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Vosk::Core::TransformUtils {

// Destroys the objects of every direct child of `trsf` (at the end of the frame).
void Clear(engine::Transform* trsf);
// Local position (0, 0, 0), no local rotation, local scale (1, 1, 1).
void Reset(engine::Transform* trsf);
// Sets the layer of `go` and, depth first, of all its descendants.
void SetLayerRecursively(engine::GameObject* go, int layer);

}  // namespace Vosk::Core::TransformUtils
