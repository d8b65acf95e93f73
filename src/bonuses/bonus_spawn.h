#pragma once
// Marker placed in an arena's scene data: its world position is a point where a bonus crate may be
// placed. The bonus manager collects every marker under the current arena, in hierarchy order.
#include "engine/scene/component.h"

class BonusSpawn : public engine::ComponentOf<BonusSpawn> {};
