// Small path helpers shared by shot execution and the collision loop: table
// entries mirrored for the curl, resting points, and the chord step that
// carries a stone towards a stone it may hit.
#pragma once

#include <algorithm>
#include <cmath>

#include "physics/sheet.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"

namespace Pebblon::FastSimulator {

// Twice the cosine used to estimate the range left after covering a chord.
inline constexpr double CHORD_COSINE_TWICE = 1.998888837344528;
// Approaches take tens of chord steps; this bound is only a safety net.
inline constexpr int MAX_APPROACH_STEPS = 4096;

// The tables describe spin 0; a stone with w <= 0 curls the other way, so its
// lateral offset and its turn change sign.
inline PathEntry mirroredFor(PathEntry e, double w) {
    if (w <= 0) {
        e.dx = -e.dx;
        e.turn = -e.turn;
    }
    return e;
}

inline PathEntry pathFor(const ClassicTables& tables, double speed, double w) {
    return mirroredFor(tables.pathEntry(speed), w);
}

// Where a stone at (x, y) moving in `direction` stops, given the (mirrored)
// entry of its current speed.
inline fPosXY<double> restingPoint(double x, double y, double direction, const PathEntry& e) {
    return displaced(x, y, direction + e.turn, e.dx, e.dy);
}

// Resting point of a stone described by a moment-like record; speeds are
// kept within the tables before the look-up.
template <class M>
inline fPosXY<double> restingPointOf(const ClassicTables& tables, const M& m) {
    return restingPoint(m.x, m.y, m.direction, pathFor(tables, std::min(m.speed, FV_MAX), m.w));
}

// The thrown stone while it approaches resting stones.
struct Approach {
    double x, y;
    double direction;
    double time;
    double speed;
    double range;  // straight-line range left
    double w;
    PathEntry entry;  // entry of the current speed, mirrored for the curl
};

// Carries the stone along its path until it has covered the straight chord
// `chord`: the range left is estimated from the triangle of range and chord,
// and position, direction, time and speed follow from the difference of the
// two table entries.
inline void advanceAlongChord(const ClassicTables& tables, Approach& a, double chord) {
    const double rangeLeft = std::sqrt(a.range * a.range + chord * chord - a.range * chord * CHORD_COSINE_TWICE);
    const PathEntry next = pathFor(tables, tables.speedOfRange(rangeLeft), a.w);
    const fPosXY<double> p =
        displaced(a.x, a.y, a.direction + a.entry.turn, a.entry.dx - next.dx, a.entry.dy - next.dy);
    a.x = p.x;
    a.y = p.y;
    a.direction += a.entry.turn - next.turn;
    const double elapsed = a.entry.time - next.time;
    a.time += elapsed;
    a.speed -= elapsed * FRICTION;
    a.entry = next;
    a.range = rangeLeft;
}

// The thrown stone of colour `colour` comes to rest at p without having
// touched a stone: lost (0) or inserted with its flag word moving along (1).
inline int placeThrownStone(Brumo::ThinkBoard* board, int colour, fPosXY<double> p) {
    if (!inPlayArea(p.x, p.y)) return Brumo::MOVE_UNCHANGED;
    board->lastSlot = board->insertStone(colour, p.x, p.y, colour);
    return Brumo::MOVE_RESTED;
}

}  // namespace Pebblon::FastSimulator
