#pragma once
// Equips a car template (the tree the car templates build, see prefabs/cars) with its combat parts:
// the damage model and the body dents on the root, a damage zone on every node below "ContactPoints", the
// contact handler on the box body, the skid-mark layer, and the rear wheels as breakable pieces that come off
// when their corner is nearly broken.
namespace engine {
class GameObject;
}

// Condition of a rear corner at or below which its wheel comes off.
inline constexpr float c_rearWheelBreakCondition = 0.1f;

// Adds what is missing (calling it twice adds nothing twice). Logs the parts of the tree it cannot find.
void AddCombatComponents(engine::GameObject& carRoot);
