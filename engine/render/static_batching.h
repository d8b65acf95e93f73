#pragma once
// Static batching: merges the meshes of every enabled renderer under a root (which never move
// afterwards) into one mesh per material and colour, drawn by new children of the root.
#include "engine/scene/game_object.h"

namespace engine {

class StaticBatching {
public:
    // Returns the number of combined renderers created; the original renderers are disabled.
    static int Combine(GameObject* root);
};

}  // namespace engine
