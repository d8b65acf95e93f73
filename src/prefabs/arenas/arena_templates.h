#pragma once
// The four arenas of the level list, built as templates and registered with the world by name:
//
//   "arena_bowl"     radius 70, spawn 56: dusty orange desert bowl, full low wall with two openings
//                    (east and west) over the cliff, six gentle bumps, stands and mesas around.
//   "arena_crater"   radius 90, spawn 72: dark volcanic floor, no wall, a low central dome, a ring of
//                    eight ramps rising toward the centre and a rim of boulders with gaps to fall through.
//   "arena_plateau"  radius 100, spawn 80: green plateau with wall arcs on the diagonals, a central
//                    deck with two ramps, and two lower terraces at the rim before the drop.
//   "arena_pit"      radius 110, spawn 88: industrial grey pit, high hazard-striped wall with three
//                    breaches, bumps, concrete blocks and a steel centre plate.
//
// Each follows the scene contract described in arena_parts.h (Arena on the root, "Floor" in layer
// "Ground", "Walls" in "Wall", "Props" in "Props", "BonusSpawns/BonusSpawn" markers, "Sky", "Outside").
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

// The template names, in the order of the level list's first use.
const std::vector<std::string>& ArenaTemplateIds();
// Builds one arena tree (detached); null with a log message for an unknown id. Creates the world's
// physics system first so that the layer names are known.
std::unique_ptr<engine::GameObject> BuildArenaTemplate(engine::World& world, const std::string& id);
// Builds and registers every arena template with World::RegisterTemplate.
void RegisterArenaTemplates(engine::World& world);
