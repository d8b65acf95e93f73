#pragma once
// Clips the drawing (and the pointer hits) of its object's children to the screen bounds of its rectangle
// (axis-aligned: a rotated mask clips to the box around it). Masks inside masks clip to the overlap.
#include "engine/scene/component.h"

namespace engine {

class RectMask : public ComponentOf<RectMask> {};

}  // namespace engine
