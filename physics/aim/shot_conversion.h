// Conversions from a target on the sheet to a shot on the ice it is given (a
// board's ice, physics/ice.h): the draw that stops on a point, and shots
// whose path passes through a point, in that ice's shot units. Each reads the
// spin from the record it fills, so the caller sets the spin first; any spin
// other than 0 curls as spin 1.
#pragma once

#include "physics/ice.h"
#include "physics/sheet.h"

namespace Pebblon::FastSimulator {

// The draw that comes to rest at target.
void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, const Ice& ice);
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, const Ice& ice);

// The shot whose path passes through p and whose range is
// |p - release point| + extra.
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, const Ice& ice);
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, const Ice& ice);

// The shot of the given speed whose path passes through p.
void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, const Ice& ice);
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, const Ice& ice);

}  // namespace Pebblon::FastSimulator
