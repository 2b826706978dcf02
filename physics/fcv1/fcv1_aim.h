// Aiming on the fcv1 ice: the shot (model units, FCV1_SHOT_SCALE times m/s)
// that draws to a point, or whose path passes through a point. A free path
// turned about the release point is the same path turned, so each shot is
// the path thrown straight down the sheet, then turned onto the target;
// only its speed has to be searched.
#pragma once

#include "physics/fcv1/fcv1_tables.h"
#include "physics/ice.h"
#include "physics/sheet.h"

namespace Pebblon {

// Each answers the speed (model units) and direction (rad, from +y towards
// +x) of a shot with spin `spin` (0: `cw`).

// The draw that comes to rest at `target` (model frame).
ShotAim fcv1DrawTo(const Fcv1Tables& tables, const fPosXY<double>& target, int spin);

// The shot of speed `speed` (model units) whose path passes through p; a
// point out of its reach gets the shot that stops straight in line with it.
ShotAim fcv1PassThrough(const Fcv1Tables& tables, const fPosXY<double>& p, double speed, int spin);

// The shot whose path passes through p and whose path length is the
// distance from the release point to p plus `extra` (m).
ShotAim fcv1PassThroughWithExtra(const Fcv1Tables& tables, const fPosXY<double>& p, double extra, int spin);

}  // namespace Pebblon
