// The newer servers' game (`fcv1`) seen from the model: their frame, their
// sheet lines, and the one conversion of positions and shots between their
// frame and the model's. Everything the search and the strategy handle is
// in the model's frame; these functions are called at the edge only (where a
// state arrives and where a shot leaves).
//
// Their frame: metres, origin at the hack, +y down the sheet towards the
// house, +x the thrower's right; `ccw` spins counter-clockwise and curls to
// -x, `cw` curls to +x.
// The model's frame (sheet.h): origin at the tee, +y towards the house and
// beyond it, +x to the right; spin 0 curls to +x.
#pragma once

#include "physics/sheet.h"

namespace Pebblon {

inline constexpr double FCV1_TEE_Y = 38.405;        // m, hack to tee in their frame
inline constexpr double FCV1_HOG_Y = 32.004;        // m, far hog line in their frame
inline constexpr double FCV1_BACK_LINE_Y = 40.234;  // m, back line in their frame
inline constexpr double FCV1_HALF_WIDTH = 2.375;    // m, centre line to side line
inline constexpr double FCV1_HOUSE_RADIUS = 1.829;  // m
inline constexpr double FCV1_STONE_RADIUS = 0.145;  // m
// The release point seen from the tee, in the model's frame.
inline constexpr double FCV1_RELEASE_DISTANCE = FCV1_TEE_Y;  // m
// A resting stone is in play only when it has wholly crossed the hog line:
// its centre lies more than this far in front of the tee (model's frame).
inline constexpr double FCV1_HOG_LIMIT_Y = FCV1_HOG_Y + STONE_RADIUS - FCV1_TEE_Y;  // m, about -6.256

// Shot speeds in the model's units per m/s of theirs. The search's grid of
// shots spans the speeds of the old game; with this factor a draw to the tee
// (about 2.405 m/s on their ice, about 29.57 in the model's old units) is the
// same number in both, so the same grid covers guards, draws and takeouts.
inline constexpr double FCV1_SHOT_SCALE = 12.3;  // model speed units per m/s

// Their rotation names as the model's spin bit.
inline constexpr int FCV1_CW_SPIN = 0;   // curls to +x in both frames
inline constexpr int FCV1_CCW_SPIN = 1;  // curls to -x

inline fPosXY<double> fcv1ToModel(double sx, double sy) { return {sx, sy - FCV1_TEE_Y}; }
inline fPosXY<double> modelToFcv1(double x, double y) { return {x, y + FCV1_TEE_Y}; }

// A shot of theirs (velocity in m/s, `ccw` or not) as the model's shot, and back.
inline fMoveXY<double> fcv1ShotToModel(double vx, double vy, bool ccw) {
    return {vx * FCV1_SHOT_SCALE, vy * FCV1_SHOT_SCALE, ccw ? FCV1_CCW_SPIN : FCV1_CW_SPIN};
}
struct Fcv1Shot {
    double vx;  // m/s, their frame
    double vy;  // m/s
    bool ccw;
};
inline Fcv1Shot modelShotToFcv1(const fMoveXY<double>& shot) {
    return {shot.vx / FCV1_SHOT_SCALE, shot.vy / FCV1_SHOT_SCALE, shot.spin == FCV1_CCW_SPIN};
}

}  // namespace Pebblon
