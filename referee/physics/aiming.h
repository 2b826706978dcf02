// Turning a target on the sheet into a shot, on the ice of the given physics
// (a free path, no other stones): used by the built-in players. Points and
// shots are in the record's frame.
#pragma once

#include "referee/physics/server_physics.h"
#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

// Where a stone delivered straight down the sheet (velocity (0, -speed))
// comes to rest, relative to the release point, on an empty sheet.
Point restingOffset(double speed, int spin, const ServerPhysics& physics);

// A shot that comes to rest at `target` on an empty sheet.
Shot drawTo(Point target, int spin, const ServerPhysics& physics);

// A shot of the given release speed whose path passes through `target`.
Shot passThrough(Point target, double speed, int spin, const ServerPhysics& physics);

}  // namespace Pebblon::Referee
