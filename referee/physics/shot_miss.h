// How far a throw lands from where the player asked for it, on an empty
// sheet: the execution error that the noise put into a shot, in metres.
#pragma once

#include "referee/physics/server_physics.h"
#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

struct ShotMiss {
    double along = 0.0;   // m along the asked line, positive: long
    double across = 0.0;  // m across it, positive: towards +x
};

// Where a shot comes to rest on an empty sheet.
Point freeRestingPoint(const Shot& shot, const ServerPhysics& physics);

// The thrown shot's resting point against the asked one's.
ShotMiss impliedMiss(const Shot& asked, const Shot& thrown, const ServerPhysics& physics);

}  // namespace Pebblon::Referee
