#pragma once
// The match context as the round's managers answer it: the level manager (arena, level, crate plan), the
// cars manager (other cars, ground, skid marks, sudden death) and the progression manager (the rank's
// damage multiplier). Each of them installs it in its world when it wakes; it holds no state of its own
// and reads whichever of the three the world has, so a scene with only some of them answers the rest
// with the defaults.
namespace engine {
class World;
}

void InstallManagersMatchContext(engine::World& world);
