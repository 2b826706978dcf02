// Turning a target on the sheet into a shot, on the referee's own ice model
// of the chosen physics (a free path, no other stones): used by the built-in
// players. Points and shots are in the record's frame.
#pragma once

#include "referee/game_profile.h"
#include "referee/sheet_geometry.h"

namespace Pebblon::Referee {

// Where the physics releases a stone.
Point releasePoint(PhysicsModel physics);

// Where a stone delivered straight down the sheet (velocity (0, -speed))
// comes to rest, relative to the release point, on an empty sheet.
Point restingOffset(double speed, int spin, PhysicsModel physics = PhysicsModel::Classic);

// A shot that comes to rest at `target` on an empty sheet.
Shot drawTo(Point target, int spin, PhysicsModel physics = PhysicsModel::Classic);

// A shot of the given release speed whose path passes through `target`.
Shot passThrough(Point target, double speed, int spin, PhysicsModel physics = PhysicsModel::Classic);

}  // namespace Pebblon::Referee
