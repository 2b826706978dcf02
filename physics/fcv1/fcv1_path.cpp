#include "physics/fcv1/fcv1_path.h"

#include <algorithm>
#include <cmath>

#include "physics/fcv1/fcv1_ice.h"

namespace Pebblon {

namespace {

// Rounds of halving the speed interval in which a stone aimed against its
// curl runs straight down the sheet: 2^-40 of the table's top speed (5 m/s)
// is about 5e-12 m/s, far below any speed the tables tell apart.
constexpr int TURN_BISECTION_ROUNDS = 40;

// Curls from the speed of e1 to that of e2 (entries of one path, mirrored
// when the stone turns towards -x).
void curl(Fcv1Moving& s, const Fcv1PathEntry& e1, const Fcv1PathEntry& e2, double mirror) {
    const fPosXY<double> p =
        displaced(s.x, s.y, s.direction + mirror * e1.turn, mirror * (e1.dx - e2.dx), e1.dy - e2.dy);
    s.x = p.x;
    s.y = p.y;
    s.direction += mirror * (e1.turn - e2.turn);
}

void runStraight(Fcv1Moving& s, double length) {
    s.x += length * std::sin(s.direction);
    s.y += length * std::cos(s.direction);
}

}  // namespace

Fcv1Moving fcv1SlowTo(const Fcv1Tables& tables, const Fcv1Moving& stone, double v) {
    Fcv1Moving s = stone;
    const double v1 = std::min(s.speed, FCV1_TABLE_TOP_SPEED);
    if (!(v < v1)) return s;
    v = std::max(v, 0.0);
    const Fcv1PathEntry e1 = tables.entry(v1);
    const Fcv1PathEntry e2 = tables.entry(v);
    s.speed = v;
    if (s.w == 0.0) {
        runStraight(s, e1.arc - e2.arc);
        return s;
    }
    const double mirror = s.w > 0.0 ? -1.0 : 1.0;
    const double spinUsed = e1.spin - e2.spin;
    if (std::abs(s.w) > spinUsed) {
        curl(s, e1, e2, mirror);
        s.w -= s.w > 0.0 ? spinUsed : -spinUsed;
        return s;
    }
    // The spin is gone at the speed from which the stone would use only
    // what it has not used by then.
    const double spinOut = std::max(tables.speedOfSpinLeft(e1.spin - std::abs(s.w)), v);
    const Fcv1PathEntry eOut = tables.entry(spinOut);
    curl(s, e1, eOut, mirror);
    s.w = 0.0;
    runStraight(s, eOut.arc - e2.arc);
    return s;
}

Fcv1Moving fcv1Advance(const Fcv1Tables& tables, const Fcv1Moving& stone, double arc) {
    const double left = tables.arcOfSpeed(std::min(stone.speed, FCV1_TABLE_TOP_SPEED));
    return fcv1SlowTo(tables, stone, arc >= left ? 0.0 : tables.speedOfArc(left - arc));
}

bool fcv1PathStaysInPlay(const Fcv1Tables& tables, const Fcv1Moving& stone, fPosXY<double> rest,
                         const RemovalLimits& limits) {
    if (!fcv1InPlayWhileMoving(rest.x, rest.y, limits)) return false;
    if (stone.w == 0.0 || stone.speed <= 0.0) return true;
    // Only a stone aimed against its curl turns through straight down the
    // sheet; it is furthest to the side at that moment.
    const double mirror = stone.w > 0.0 ? -1.0 : 1.0;
    const double towardsCurl = mirror * stone.direction;
    if (!(towardsCurl < 0.0)) return true;
    const Fcv1PathEntry e1 = tables.entry(std::min(stone.speed, FCV1_TABLE_TOP_SPEED));
    // The turn still to come falls with the speed: find the speed at which
    // the stone has turned by -towardsCurl.
    double lo = 0.0, hi = std::min(stone.speed, FCV1_TABLE_TOP_SPEED);
    if (e1.turn - tables.entry(0.0).turn < -towardsCurl) return true;  // never turns that far
    for (int round = 0; round < TURN_BISECTION_ROUNDS; ++round) {
        const double mid = 0.5 * (lo + hi);
        if (e1.turn - tables.entry(mid).turn < -towardsCurl) hi = mid;
        else lo = mid;
    }
    const Fcv1Moving extreme = fcv1SlowTo(tables, stone, lo);
    return fcv1InPlayWhileMoving(extreme.x, extreme.y, limits);
}

}  // namespace Pebblon
