// Target-to-shot conversions. A table path entry describes the rest of a
// spin-0 stone's path in the frame in which it arrives travelling +y; a shot
// is aimed by choosing the release direction that rotates the wanted
// displacement of that frame onto the wanted direction on the sheet.
#include "physics/shot_conversion.h"

#include <cmath>

#include "physics/fcv1_aim.h"
#include "physics/fcv1_model.h"
#include "physics/sim_tables.h"

namespace Pebblon::FastSimulator {

namespace {

// A point is accepted once its chord from the release point is within about
// 0.6 mm beyond the wanted distance: |chord|^2 < (d + 0.0012) d.
constexpr double PASS_POINT_SLACK = 0.0012;  // m
// Bounds on the point search; real inputs settle in a handful of rounds.
constexpr int PASS_POINT_MAX_ROUNDS = 64;
constexpr int PASS_POINT_MAX_RANGE_STEPS = 64;

template <class Shot>
void aim(Shot* shot, double speed, double direction) {
    rotate(speed, direction, &shot->vy, &shot->vx);
}

template <class Shot>
void drawTo(const ClassicTables& tables, const fPosXY<double>& target, Shot* shot) {
    const double X = target.x, Y = target.y + RELEASE_DISTANCE;
    const double V = tables.speedOfRange(std::hypot(X, Y));
    const PathEntry& e = tables.pathEntry(V);
    const double mirror = shot->spin == 0 ? 1.0 : -1.0;
    aim(shot, V, std::atan2(X, Y) - std::atan2(mirror * e.dx, e.dy) - mirror * e.turn);
}

// Aims a stone of speed V so that its path passes through p.
template <class Shot>
void passThrough(const ClassicTables& tables, const fPosXY<double>& p, double V, Shot* shot) {
    const double X = p.x, Y = p.y + RELEASE_DISTANCE;
    fPosXY<double> q;
    double turn;
    if (shot->spin == 0) FV_FRtoFXY<0>(tables, V, std::hypot(X, Y), &q, &turn);
    else FV_FRtoFXY<1>(tables, V, std::hypot(X, Y), &q, &turn);
    aim(shot, V, std::atan2(X, Y) + turn - std::atan2(q.x, q.y));
}

template <class Shot>
void passThroughWithExtra(const ClassicTables& tables, const fPosXY<double>& p, double extra, Shot* shot) {
    const double D = std::hypot(p.x, p.y + RELEASE_DISTANCE);
    passThrough(tables, p, tables.speedOfRange(D + extra), shot);
}

// The conversions for a board's ice: the fcv1 model when it has one.
template <class Shot>
void drawToFor(const fPosXY<double>& target, Shot* shot, IceModel ice) {
    if (!ice.fcv1) return drawTo(*ice.classic, target, shot);
    const Fcv1Aim a = fcv1DrawTo(ice.fcv1->tables, target, shot->spin);
    aim(shot, a.speed, a.direction);
}

template <class Shot>
void passThroughFor(const fPosXY<double>& p, double speed, Shot* shot, IceModel ice) {
    if (!ice.fcv1) return passThrough(*ice.classic, p, speed, shot);
    const Fcv1Aim a = fcv1PassThrough(ice.fcv1->tables, p, speed, shot->spin);
    aim(shot, a.speed, a.direction);
}

template <class Shot>
void passThroughWithExtraFor(const fPosXY<double>& p, double extra, Shot* shot, IceModel ice) {
    if (!ice.fcv1) return passThroughWithExtra(*ice.classic, p, extra, shot);
    const Fcv1Aim a = fcv1PassThroughWithExtra(ice.fcv1->tables, p, extra, shot->spin);
    aim(shot, a.speed, a.direction);
}

}  // namespace

template <int spin>
void FV_FRtoFXY(const ClassicTables& tables, double speed, double distance, fPosXY<double>* point, double* turnOut) {
    static_assert(spin == 0 || spin == 1);
    const double v = speed < FV_MAX ? speed : FV_MAX;
    const PathEntry& e1 = tables.pathEntry(v);
    *turnOut = spin == 0 ? -e1.turn : e1.turn;

    // R: straight-line range left at the point. The path curves, so a point
    // that leaves rangeOfSpeed(v) - distance still to go lies at least
    // `distance` from the release point; lengthen R until the chord fits.
    double R = tables.rangeOfSpeed(v) - distance;
    int index = pathIndex(tables.speedOfRange(R));
    double dx = e1.dx - tables.V_ALLTable[index].dx;
    double dy = e1.dy - tables.V_ALLTable[index].dy;
    const double accepted = (distance + PASS_POINT_SLACK) * distance;
    for (int round = 0; round < PASS_POINT_MAX_ROUNDS && dx * dx + dy * dy >= accepted; ++round) {
        const double excess = std::sqrt(dx * dx + dy * dy) - distance;
        const int previous = index;
        for (int step = 0; step < PASS_POINT_MAX_RANGE_STEPS && index == previous; ++step) {
            R += excess;
            index = pathIndex(tables.speedOfRange(R));
        }
        dx = e1.dx - tables.V_ALLTable[index].dx;
        dy = e1.dy - tables.V_ALLTable[index].dy;
    }
    point->x = spin == 0 ? dx : -dx;
    point->y = dy;
}

template void FV_FRtoFXY<0>(const ClassicTables&, double, double, fPosXY<double>*, double*);
template void FV_FRtoFXY<1>(const ClassicTables&, double, double, fPosXY<double>*, double*);

void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, IceModel ice) { drawToFor(target, shot, ice); }
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, IceModel ice) { drawToFor(target, shot, ice); }

void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, IceModel ice) {
    passThroughWithExtraFor(p, extra, shot, ice);
}
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, IceModel ice) {
    passThroughWithExtraFor(p, extra, shot, ice);
}

void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, IceModel ice) {
    passThroughFor(p, speed, shot, ice);
}
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, IceModel ice) {
    passThroughFor(p, speed, shot, ice);
}

}  // namespace Pebblon::FastSimulator
