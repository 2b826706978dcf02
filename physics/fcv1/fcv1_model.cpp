/*
 * Forwards each call on the ice to the free functions that compute it, handing them this object's
 * tables, noise settings and removal limits. The methods are const and put their results in the
 * caller's board and shot state, so threads can share one model once its settings are fixed.
 */
#include "physics/fcv1/fcv1_model.h"

#include "physics/fcv1/fcv1_aim.h"
#include "physics/fcv1/fcv1_ice.h"
#include "physics/fcv1/fcv1_make_move.h"
#include "physics/shot_state.h"

namespace Pebblon {

namespace {

// A resting stone scores while its centre is nearer the tee than the house's
// radius plus its own.
constexpr double FCV1_HOUSE_LIMIT = FCV1_HOUSE_RADIUS + FCV1_STONE_RADIUS;  // m, 1.974

}  // namespace

Fcv1Model::Fcv1Model() : Ice(FCV1_HOUSE_LIMIT) {}

int Fcv1Model::throwShot(Brumo::ThinkBoard& board, const fMoveXY<double>& shot, FastSimulator::ShotState& state) const {
    // The draw comes before the board is examined, so it is spent even when the mover already
    // holds eight stones and the result is MOVE_UNCHANGED.
    const fMoveXY<double> thrown = applyFcv1Noise(shot, noise, fcv1NoiseDraw(FastSimulator::drawNoise(state.noise)));
    return fcv1MakeMoveExact(board, *this, thrown, state.diagnostics);
}

int Fcv1Model::makeMoveExact(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                             FastSimulator::ShotState& state) const {
    return fcv1MakeMoveExact(board, *this, shot, state.diagnostics);
}

fMoveXY<double> Fcv1Model::withNoise(const fMoveXY<double>& shot, const FastSimulator::NoiseDraw& draw) const {
    return applyFcv1Noise(shot, noise, fcv1NoiseDraw(draw));
}

ShotAim Fcv1Model::drawTo(const fPosXY<double>& target, int spin) const { return fcv1DrawTo(tables, target, spin); }

ShotAim Fcv1Model::passThrough(const fPosXY<double>& p, double speed, int spin) const {
    return fcv1PassThrough(tables, p, speed, spin);
}

ShotAim Fcv1Model::passThroughWithExtra(const fPosXY<double>& p, double extra, int spin) const {
    return fcv1PassThroughWithExtra(tables, p, extra, spin);
}

// Passing `removal` matters: without it the default argument, JSON_SERVER_REMOVAL, would override
// the game's own limits.
bool Fcv1Model::inPlayAtRest(double x, double y) const { return fcv1InPlayAtRest(x, y, removal); }

}  // namespace Pebblon
