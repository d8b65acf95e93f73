#pragma once
// A plain arena for driving tests and benchmarks, registered as the template "test_arena": a flat floor
// (one box of 2R x 2R, top at y = 0, layer "Ground") under a disc of radius R = 100 centred on the world
// origin, a low wall (layer "Wall") around the rim but for a gap of 40 degrees on the +x side where cars
// drive off the floor's edge (at x = R straight along +x) and fall, and a ramp (layer "Ground") on the -z
// side rising toward the centre (low end toward the rim).
#include <memory>

namespace engine {
class GameObject;
class World;
}  // namespace engine

struct TestArenaLayout {
    float Radius = 100.0f;
    float WallHeight = 1.5f;
    // The open part of the rim: headings (degrees from +x, counter-clockwise seen from above) whose
    // rim has no wall.
    float GapFromDegrees = -20.0f;
    float GapToDegrees = 20.0f;
    bool WithRamp = true;
};

// The arena tree (detached), for a template or for a scene.
std::unique_ptr<engine::GameObject> BuildTestArena(const TestArenaLayout& layout = {});
// Registers "test_arena" (radius 100) with the world.
void RegisterTestArena(engine::World& world);
