// Turning a target on the sheet into a shot, on the referee's own ice model
// (a free path, no other stones): used by the built-in players.
#pragma once

#include "referee/sheet_geometry.h"

namespace Pebblon::Referee {

// Where a stone delivered straight down the sheet (velocity (0, -speed))
// comes to rest, relative to the release point, on an empty sheet.
Point restingOffset(double speed, int spin);

// A shot that comes to rest at `target` on an empty sheet.
Shot drawTo(Point target, int spin);

// A shot of the given release speed whose path passes through `target`.
Shot passThrough(Point target, double speed, int spin);

}  // namespace Pebblon::Referee
