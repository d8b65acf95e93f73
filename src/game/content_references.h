#pragma once
// What one content file names in another: each level's arena must be a registered arena template, each
// opponent car id a car of the catalogue, each car's template a registered car; the level list and the
// catalogue must not be empty. Run once the scene and its templates are built.
#include "engine/scene/world.h"

class LevelManager;
namespace Vosk::Inventory {
class InventoryManager;
}

// Logs every broken reference as "<file>: <field>: <problem>" and records it as a content error of
// `world`'s resources. Returns the number found.
int CheckContentReferences(engine::World& world, const LevelManager* levels,
                           const Vosk::Inventory::InventoryManager* inventory);
