#include "physics/fcv1/fcv1_aim.h"

#include <algorithm>
#include <cmath>

#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_ice.h"
#include "physics/fcv1/fcv1_path.h"

namespace Pebblon {

namespace {

// A path is at most a few per cent longer than its chord, so correcting the
// path length by the chord's shortfall converges in a few rounds; the cap
// only bounds input out of reach.
constexpr int AIM_ROUNDS = 12;
constexpr double AIM_TOLERANCE = 1e-6;  // m of chord

Fcv1Moving straightDown(double speed, int spin) {
    return {0.0, 0.0, 0.0, speed, spin == FCV1_CW_SPIN ? -FCV1_DELIVERED_SPIN : FCV1_DELIVERED_SPIN};
}

// Release point to p in the model frame.
fPosXY<double> fromRelease(const fPosXY<double>& p) { return {p.x, p.y + FCV1_RELEASE_DISTANCE}; }

ShotAim turnedOnto(const fPosXY<double>& wanted, const Fcv1Moving& reached, double speed) {
    return {speed * FCV1_SHOT_SCALE, std::atan2(wanted.x, wanted.y) - std::atan2(reached.x, reached.y)};
}

}  // namespace

ShotAim fcv1DrawTo(const Fcv1Tables& tables, const fPosXY<double>& target, int spin) {
    const fPosXY<double> t = fromRelease(target);
    const double chord = std::hypot(t.x, t.y);
    double arc = chord;
    double v = tables.speedOfArc(arc);
    Fcv1Moving rest = fcv1SlowTo(tables, straightDown(v, spin), 0.0);
    for (int round = 0; round < AIM_ROUNDS; ++round) {
        const double shortfall = chord - std::hypot(rest.x, rest.y);
        if (std::abs(shortfall) < AIM_TOLERANCE) break;
        arc += shortfall;
        v = tables.speedOfArc(arc);
        rest = fcv1SlowTo(tables, straightDown(v, spin), 0.0);
    }
    return turnedOnto(t, rest, v);
}

ShotAim fcv1PassThrough(const Fcv1Tables& tables, const fPosXY<double>& p, double speed, int spin) {
    const fPosXY<double> t = fromRelease(p);
    const double chord = std::hypot(t.x, t.y);
    const double v = std::min(speed / FCV1_SHOT_SCALE, FCV1_TABLE_TOP_SPEED);
    const Fcv1Moving start = straightDown(v, spin);
    const double fullArc = tables.arcOfSpeed(v);
    // Path covered when the stone is at the point: at least the chord.
    double covered = chord;
    Fcv1Moving at = fcv1Advance(tables, start, covered);
    for (int round = 0; round < AIM_ROUNDS && covered < fullArc; ++round) {
        const double shortfall = chord - std::hypot(at.x, at.y);
        if (std::abs(shortfall) < AIM_TOLERANCE) break;
        covered = std::min(covered + shortfall, fullArc);
        at = fcv1Advance(tables, start, covered);
    }
    return turnedOnto(t, at, v);
}

ShotAim fcv1PassThroughWithExtra(const Fcv1Tables& tables, const fPosXY<double>& p, double extra, int spin) {
    const fPosXY<double> t = fromRelease(p);
    const double v = tables.speedOfArc(std::hypot(t.x, t.y) + extra);
    return fcv1PassThrough(tables, p, v * FCV1_SHOT_SCALE, spin);
}

}  // namespace Pebblon
