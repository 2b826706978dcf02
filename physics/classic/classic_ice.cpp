/*
 * Adapts the Ice interface to the classic table-driven functions: the shot and aiming overrides
 * pass their arguments on, with the shared tables where needed. The class itself adds only a
 * pointer to those tables; whatever changes during a shot lives in the caller's board and
 * ShotState.
 */
#include "physics/classic/classic_ice.h"

#include "physics/classic/classic_aim.h"
#include "physics/classic/classic_make_move.h"
#include "physics/classic/classic_noise.h"

namespace Pebblon {

using namespace FastSimulator;

ClassicIce::ClassicIce(const ClassicTables& tables) : Ice(IN_HOUSE_LIMIT), tables_(&tables) {}

int ClassicIce::throwShot(Brumo::ThinkBoard& board, const fMoveXY<double>& shot, ShotState& state) const {
    // The perturbed shot takes the same route as makeMoveExact, so both report the same MOVE_
    // results.
    return classicMakeMoveExact(*tables_, board, applyNoise(shot, drawNoise(state.noise)), state);
}

int ClassicIce::makeMoveExact(Brumo::ThinkBoard& board, const fMoveXY<double>& shot, ShotState& state) const {
    return classicMakeMoveExact(*tables_, board, shot, state);
}

fMoveXY<double> ClassicIce::withNoise(const fMoveXY<double>& shot, const NoiseDraw& draw) const {
    return applyNoise(shot, draw);
}

ShotAim ClassicIce::drawTo(const fPosXY<double>& target, int spin) const {
    return classicDrawTo(*tables_, target, spin);
}

ShotAim ClassicIce::passThrough(const fPosXY<double>& p, double speed, int spin) const {
    return classicPassThrough(*tables_, p, speed, spin);
}

ShotAim ClassicIce::passThroughWithExtra(const fPosXY<double>& p, double extra, int spin) const {
    return classicPassThroughWithExtra(*tables_, p, extra, spin);
}

// The shot code uses this same test to decide whether a stopped stone stays on the board.
bool ClassicIce::inPlayAtRest(double x, double y) const { return inPlayArea(x, y); }

}  // namespace Pebblon
