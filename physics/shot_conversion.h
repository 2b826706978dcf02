// Conversions from a target on the sheet to a shot, answered from the ice's
// tables: the draw that stops on a point, and shots whose path passes through
// a point. Each reads the spin from the record it fills, so the caller sets
// the spin first; any spin other than 0 curls as spin 1. Each answers for the
// ice it is given (a board's IceModel): the classic tables, or the fcv1
// model's tables in its shot units when the ice has one.
#pragma once

#include "physics/ice_model.h"
#include "physics/sheet.h"

namespace Pebblon::FastSimulator {

// The draw that comes to rest at target.
void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, IceModel ice);
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, IceModel ice);

// Where a stone launched at `speed` (above FV_MAX: FV_MAX) on the classic
// ice is when it is `distance` (straight line) from its release point, in
// the frame of its release direction (+y), and in turnOut the angle to add
// to the wanted direction of that point to aim the stone. Callers keep the
// range left after `distance` above 0.0006 m; outside that the result is
// unspecified but the search for the point always ends.
template <int spin>
void FV_FRtoFXY(const ClassicTables& tables, double speed, double distance, fPosXY<double>* point, double* turnOut);

// The shot whose path passes through p and whose straight-line range is
// |p - release point| + extra.
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, IceModel ice);
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, IceModel ice);

// The shot of the given speed whose path passes through p.
void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, IceModel ice);
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, IceModel ice);

}  // namespace Pebblon::FastSimulator
