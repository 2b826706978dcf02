// Aiming on the classic ice, answered from its tables: the draw that stops on
// a point, and shots whose path passes through a point. Any spin other than
// 0 curls as spin 1.
#pragma once

#include "physics/classic/sim_tables.h"
#include "physics/ice.h"
#include "physics/sheet.h"

namespace Pebblon::FastSimulator {

// The draw that comes to rest at target.
ShotAim classicDrawTo(const ClassicTables& tables, const fPosXY<double>& target, int spin);

// The shot of speed V whose path passes through p.
ShotAim classicPassThrough(const ClassicTables& tables, const fPosXY<double>& p, double V, int spin);

// The shot whose path passes through p and whose straight-line range is
// |p - release point| + extra.
ShotAim classicPassThroughWithExtra(const ClassicTables& tables, const fPosXY<double>& p, double extra, int spin);

// Where a stone launched at `speed` (above FV_MAX: FV_MAX) on the classic
// ice is when it is `distance` (straight line) from its release point, in
// the frame of its release direction (+y), and in turnOut the angle to add
// to the wanted direction of that point to aim the stone. Callers keep the
// range left after `distance` above 0.0006 m; outside that the result is
// unspecified but the search for the point always ends.
template <int spin>
void FV_FRtoFXY(const ClassicTables& tables, double speed, double distance, fPosXY<double>* point, double* turnOut);

}  // namespace Pebblon::FastSimulator
