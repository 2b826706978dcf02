// How far a throw lands from where the player asked for it, on an empty
// sheet: the execution error that the noise put into a shot, in metres.
#pragma once

#include "referee/game_profile.h"
#include "referee/sheet_geometry.h"

namespace Pebblon::Referee {

struct ShotMiss {
    double along = 0.0;   // m along the asked line, positive: long
    double across = 0.0;  // m across it, positive: towards +x
};

// Where a shot comes to rest on an empty sheet.
Point freeRestingPoint(const Shot& shot, PhysicsModel physics = PhysicsModel::Classic);

// The thrown shot's resting point against the asked one's.
ShotMiss impliedMiss(const Shot& asked, const Shot& thrown, PhysicsModel physics = PhysicsModel::Classic);

}  // namespace Pebblon::Referee
