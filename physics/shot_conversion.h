// Conversions from a target on the sheet to a shot, answered from the
// simulator tables: the draw that stops on a point, and shots whose path
// passes through a point. Each reads the spin from the record it fills, so
// the caller sets the spin first; any spin other than 0 curls as spin 1.
#pragma once

#include "physics/sheet.h"

namespace Pebblon {
struct Fcv1Model;
}

namespace Pebblon::FastSimulator {

// The draw that comes to rest at target.
void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot);
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot);

// Where a stone launched at `speed` (above FV_MAX: FV_MAX) is when it is
// `distance` (straight line) from its release point, in the frame of its
// release direction (+y), and in turnOut the angle to add to the wanted
// direction of that point to aim the stone. Callers keep the range left
// after `distance` above 0.0006 m; outside that the result is unspecified
// but the search for the point always ends.
template <int spin>
void FV_FRtoFXY(double speed, double distance, fPosXY<double>* point, double* turnOut);

// The shot whose path passes through p and whose straight-line range is
// |p - release point| + extra.
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot);
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot);

// The shot of the given speed whose path passes through p.
void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot);
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot);

// The same conversions for the model a board plays (ThinkBoard::fcv1Model):
// null answers as the classic ones above, bit for bit; an fcv1 model answers
// from its own tables, in its shot units.
void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, const Fcv1Model* model);
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, const Fcv1Model* model);
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, const Fcv1Model* model);
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, const Fcv1Model* model);
void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, const Fcv1Model* model);
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, const Fcv1Model* model);

}  // namespace Pebblon::FastSimulator
