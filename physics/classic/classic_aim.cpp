// A table path entry describes the rest of a spin-0 stone's path in the frame
// in which it arrives travelling +y; a shot is aimed by choosing the release
// direction that rotates the wanted displacement of that frame onto the
// wanted direction on the sheet.
#include "physics/classic/classic_aim.h"

#include <cmath>

namespace Pebblon::FastSimulator {

namespace {

// A point is accepted once its chord from the release point is within about
// 0.6 mm beyond the wanted distance: |chord|^2 < (d + 0.0012) d.
constexpr double PASS_POINT_SLACK = 0.0012;  // m
// Bounds on the point search; real inputs settle in a handful of rounds.
constexpr int PASS_POINT_MAX_ROUNDS = 64;
constexpr int PASS_POINT_MAX_RANGE_STEPS = 64;

}  // namespace

ShotAim classicDrawTo(const ClassicTables& tables, const fPosXY<double>& target, int spin) {
    const double X = target.x, Y = target.y + RELEASE_DISTANCE;
    const double V = tables.speedOfRange(std::hypot(X, Y));
    const PathEntry& e = tables.pathEntry(V);
    const double mirror = spin == 0 ? 1.0 : -1.0;
    return {V, std::atan2(X, Y) - std::atan2(mirror * e.dx, e.dy) - mirror * e.turn};
}

ShotAim classicPassThrough(const ClassicTables& tables, const fPosXY<double>& p, double V, int spin) {
    const double X = p.x, Y = p.y + RELEASE_DISTANCE;
    fPosXY<double> q;
    double turn;
    if (spin == 0) FV_FRtoFXY<0>(tables, V, std::hypot(X, Y), &q, &turn);
    else FV_FRtoFXY<1>(tables, V, std::hypot(X, Y), &q, &turn);
    return {V, std::atan2(X, Y) + turn - std::atan2(q.x, q.y)};
}

ShotAim classicPassThroughWithExtra(const ClassicTables& tables, const fPosXY<double>& p, double extra, int spin) {
    const double D = std::hypot(p.x, p.y + RELEASE_DISTANCE);
    return classicPassThrough(tables, p, tables.speedOfRange(D + extra), spin);
}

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

}  // namespace Pebblon::FastSimulator
