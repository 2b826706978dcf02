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
void drawTo(const fPosXY<double>& target, Shot* shot) {
    const double X = target.x, Y = target.y + RELEASE_DISTANCE;
    const double V = speedOfRange(std::hypot(X, Y));
    const PathEntry& e = pathEntry(V);
    const double mirror = shot->spin == 0 ? 1.0 : -1.0;
    aim(shot, V, std::atan2(X, Y) - std::atan2(mirror * e.dx, e.dy) - mirror * e.turn);
}

// Aims a stone of speed V so that its path passes through p.
template <class Shot>
void passThrough(const fPosXY<double>& p, double V, Shot* shot) {
    const double X = p.x, Y = p.y + RELEASE_DISTANCE;
    fPosXY<double> q;
    double turn;
    if (shot->spin == 0) FV_FRtoFXY<0>(V, std::hypot(X, Y), &q, &turn);
    else FV_FRtoFXY<1>(V, std::hypot(X, Y), &q, &turn);
    aim(shot, V, std::atan2(X, Y) + turn - std::atan2(q.x, q.y));
}

template <class Shot>
void passThroughWithExtra(const fPosXY<double>& p, double extra, Shot* shot) {
    const double D = std::hypot(p.x, p.y + RELEASE_DISTANCE);
    passThrough(p, speedOfRange(D + extra), shot);
}

// The conversions for a board's model: classic when null.
template <class Shot>
void drawToFor(const fPosXY<double>& target, Shot* shot, const Fcv1Model* model) {
    if (!model) return drawTo(target, shot);
    const Fcv1Aim a = fcv1DrawTo(model->tables, target, shot->spin);
    aim(shot, a.speed, a.direction);
}

template <class Shot>
void passThroughFor(const fPosXY<double>& p, double speed, Shot* shot, const Fcv1Model* model) {
    if (!model) return passThrough(p, speed, shot);
    const Fcv1Aim a = fcv1PassThrough(model->tables, p, speed, shot->spin);
    aim(shot, a.speed, a.direction);
}

template <class Shot>
void passThroughWithExtraFor(const fPosXY<double>& p, double extra, Shot* shot, const Fcv1Model* model) {
    if (!model) return passThroughWithExtra(p, extra, shot);
    const Fcv1Aim a = fcv1PassThroughWithExtra(model->tables, p, extra, shot->spin);
    aim(shot, a.speed, a.direction);
}

}  // namespace

template <int spin>
void FV_FRtoFXY(double speed, double distance, fPosXY<double>* point, double* turnOut) {
    static_assert(spin == 0 || spin == 1);
    const double v = speed < FV_MAX ? speed : FV_MAX;
    const PathEntry& e1 = pathEntry(v);
    *turnOut = spin == 0 ? -e1.turn : e1.turn;

    // R: straight-line range left at the point. The path curves, so a point
    // that leaves rangeOfSpeed(v) - distance still to go lies at least
    // `distance` from the release point; lengthen R until the chord fits.
    double R = rangeOfSpeed(v) - distance;
    int index = pathIndex(speedOfRange(R));
    double dx = e1.dx - V_ALLTable[index].dx;
    double dy = e1.dy - V_ALLTable[index].dy;
    const double accepted = (distance + PASS_POINT_SLACK) * distance;
    for (int round = 0; round < PASS_POINT_MAX_ROUNDS && dx * dx + dy * dy >= accepted; ++round) {
        const double excess = std::sqrt(dx * dx + dy * dy) - distance;
        const int previous = index;
        for (int step = 0; step < PASS_POINT_MAX_RANGE_STEPS && index == previous; ++step) {
            R += excess;
            index = pathIndex(speedOfRange(R));
        }
        dx = e1.dx - V_ALLTable[index].dx;
        dy = e1.dy - V_ALLTable[index].dy;
    }
    point->x = spin == 0 ? dx : -dx;
    point->y = dy;
}

template void FV_FRtoFXY<0>(double, double, fPosXY<double>*, double*);
template void FV_FRtoFXY<1>(double, double, fPosXY<double>*, double*);

void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot) { drawTo(target, shot); }
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot) { drawTo(target, shot); }

void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot) {
    passThroughWithExtra(p, extra, shot);
}
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot) {
    passThroughWithExtra(p, extra, shot);
}

void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot) { passThrough(p, speed, shot); }
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot) { passThrough(p, speed, shot); }

void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, const Fcv1Model* model) {
    drawToFor(target, shot, model);
}
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, const Fcv1Model* model) {
    drawToFor(target, shot, model);
}

void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, const Fcv1Model* model) {
    passThroughWithExtraFor(p, extra, shot, model);
}
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, const Fcv1Model* model) {
    passThroughWithExtraFor(p, extra, shot, model);
}

void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, const Fcv1Model* model) {
    passThroughFor(p, speed, shot, model);
}
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, const Fcv1Model* model) {
    passThroughFor(p, speed, shot, model);
}

}  // namespace Pebblon::FastSimulator
