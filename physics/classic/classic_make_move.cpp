// Shot execution on the classic ice: the choice of path, the free path and
// the case of exactly one stone on the sheet. Two or more stones go to the
// collision loop.
#include <algorithm>
#include <cmath>

#include "physics/classic/classic_make_move.h"
#include "physics/classic/collision.h"
#include "physics/classic/path_step.h"

namespace Pebblon::FastSimulator {

using namespace Brumo;

namespace {

// A stone cannot touch a stone at y unless its straight-line range brings
// its centre within a diameter (and the contact tolerance) of y. A radius
// here let a draw that stops up to a diameter short of the front stone take
// the free path and rest overlapping it.
constexpr double REACH_FROM_RELEASE = RELEASE_DISTANCE - STONE_DIAMETER - CONTACT_TOLERANCE;  // m
constexpr double RECEDING_TOLERANCE = 1e-05;                                                  // m

// The thrown stone travels alone from the release point.
int freePath(const ClassicTables& tables, ThinkBoard* b, double theta, double speed, double w) {
    const PathEntry e = pathFor(tables, speed, w);
    return placeThrownStone(b, b->mover(), restingPoint(0.0, -RELEASE_DISTANCE, theta, e));
}

// Exactly one stone on the sheet: step along the path chord by chord until
// the thrown stone touches it, recedes from it or stops short of it.
int oneStonePath(const ClassicTables& tables, ThinkBoard* b, double theta, double speed, double range, double w,
                 ShotDiagnostics& diagnostics) {
    const int qc = b->count[0] != 0 ? 0 : 1;
    const fPosXYRT<double> q = b->stones[qc][0];
    const int colour = b->mover();

    Approach a{0.0, -RELEASE_DISTANCE, theta, 0.0, speed, range, w, pathFor(tables, speed, w)};
    double gap = std::hypot(q.x - a.x, q.y - a.y) - STONE_DIAMETER;
    if (range < gap) return placeThrownStone(b, colour, restingPoint(a.x, a.y, a.direction, a.entry));

    if (!(gap < CONTACT_TOLERANCE)) {
        for (int step = 0;; ++step) {
            advanceAlongChord(tables, a, gap);
            const double newGap = std::hypot(q.x - a.x, q.y - a.y) - STONE_DIAMETER;
            if (newGap > gap + RECEDING_TOLERANCE || a.range < newGap || step >= MAX_APPROACH_STEPS)
                return placeThrownStone(b, colour, restingPoint(a.x, a.y, a.direction, a.entry));
            if (newGap < CONTACT_TOLERANCE) break;
            gap = newGap;
        }
    }

    FMoment thrown{a.x, a.y, a.direction, a.time, a.speed, w};
    FMoment struck{q.x, q.y, 0.0, 0.0, 0.0, 0.0};
    collisionAw_As(&thrown, &struck);
    if (diagnostics.kineticEnergyWatched)
        diagnostics.noteKineticEnergy(0.5 * (thrown.speed * thrown.speed + struck.speed * struck.speed));
    const fPosXY<double> struckRest = restingPointOf(tables, struck);
    const fPosXY<double> thrownRest = restingPointOf(tables, thrown);
    const bool struckInPlay = inPlayArea(struckRest.x, struckRest.y);
    if (!struckInPlay && (b->flags[qc][0] & FLAG_PROTECTED)) return MOVE_UNCHANGED;

    b->replaceStones([&](auto push) {
        if (struckInPlay) push(qc, struckRest.x, struckRest.y);
        if (inPlayArea(thrownRest.x, thrownRest.y)) push(colour, thrownRest.x, thrownRest.y);
    });
    return MOVE_COLLIDED;
}

}  // namespace

int classicMakeMoveExact(const ClassicTables& tables, ThinkBoard& board, const fMoveXY<double>& shot,
                         ShotState& state) {
    ThinkBoard* const b = &board;
    const double speed = std::hypot(shot.vx, shot.vy);
    // A velocity that is not a number cannot come to rest anywhere: the stone
    // is lost and nothing on the sheet moves.
    if (!std::isfinite(speed)) return MOVE_UNCHANGED;
    // A colour already holding eight stones has no slot for another one.
    if (board.count[board.mover()] >= STONES_PER_COLOUR) return MOVE_UNCHANGED;
    const double theta = std::atan2(shot.vx, shot.vy);
    const double w = shot.spin == 0 ? CURL_RATE : -CURL_RATE;

    const int stonesOnSheet = board.count[0] + board.count[1];
    if (stonesOnSheet == 0) return freePath(tables, b, theta, speed, w);

    const double s = std::min(speed, FV_MAX);
    const double range = tables.rangeOfSpeed(s);
    if (range < REACH_FROM_RELEASE + board.frontY) return freePath(tables, b, theta, s, w);
    if (stonesOnSheet == 1) return oneStonePath(tables, b, theta, s, range, w, state.diagnostics);

    const fMStone<double> stone{0.0, -RELEASE_DISTANCE, shot.vx, shot.vy, w};
    return loopHitZone1_N<1, ThinkBoard, fMStone<double>>(tables, b, stone, state);
}

}  // namespace Pebblon::FastSimulator
