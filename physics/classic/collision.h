// Event-driven collisions: a thrown stone among two or more resting stones,
// advanced from one possible contact to the next with the path tables, and
// the impulse rules of a stone striking a resting or a moving stone.
#pragma once

#include <cstdint>

#include "physics/contact.h"
#include "physics/sheet.h"
#include "physics/classic/sim_tables.h"
#include "physics/shot_state.h"
#include "physics/board/think_board.h"
#include "physics/classic/working_set.h"

namespace Pebblon::FastSimulator {

inline constexpr double CONTACT_DISTANCE_SQ = 0.08444835515008933;       // m^2, (diameter + tolerance)^2
inline constexpr int EVENT_BUDGET = 101;                                 // iterations before the rigid-body finish
inline constexpr double SURFACE_TRANSFER = 0.159;                        // share of tangential surface speed passed on
inline constexpr double SPIN_PER_TANGENTIAL_SPEED = 13.793103845167682;  // 2 / STONE_RADIUS, 1/m
inline constexpr double STOP_TIME_PER_SPEED = 0.08326938030788934;       // s per m/s, 1 / FRICTION
// Bound of a stone's angular velocity in the event loop, rad/s (a surface
// speed of 14.5 m/s). Each contact turns both stones' spin in the sense that
// raises the surface speed passed on at their next contact, about 1.3 times
// a contact. Stones that meet once or twice stay far below the bound; in a
// cluster of touching stones, where contacts follow each other without the
// stones moving, spin and speed would otherwise feed on each other.
inline constexpr double MAX_SPIN = 100.0;

// A stone during collision handling.
struct FMoment {
    double x, y;
    double direction;  // of motion, from +y towards +x
    double time;       // since release
    double speed;
    double w;  // angular velocity; w <= 0 curls as spin 1
};
static_assert(sizeof(FMoment) == 48);

// `a` (moving) strikes `b` (at rest; only its position is read). The normal
// component of a's velocity passes wholly to b; a keeps what is left of its
// tangential component and leaves at right angles to the line of centres.
template <class A, class B>
inline void collisionAw_As(A* a, B* b) {
    const double phi = std::atan2(b->x - a->x, b->y - a->y);
    const double c = a->speed * std::cos(a->direction - phi);
    const double d = a->speed * std::sin(a->direction - phi);
    const double j = (STONE_RADIUS * a->w + d) * SURFACE_TRANSFER;
    b->speed = std::hypot(c, j);
    b->direction = phi + std::atan2(j, c);
    b->w = j * SPIN_PER_TANGENTIAL_SPEED;
    b->time = a->time;
    a->speed = std::fabs(d - j);
    a->direction = phi + std::atan2(d - j, 0.0);
    a->w = a->w + j * SPIN_PER_TANGENTIAL_SPEED;
}

// Two moving stones meet: normal components are exchanged, the tangential
// ones are coupled through their surface speeds. Speeds stay within the tables.
void collisionMoving(FSStone* si, FSStone* sj);

// The thrown stone `stone` (at the release point, speed not above FV_MAX,
// w = +-CURL_RATE) on a board with at least two stones: MOVE_UNCHANGED,
// MOVE_RESTED (no contact, the stone placed) or MOVE_COLLIDED (the board
// rebuilt), as makeMove reports them.
template <int N, class Board, class Stone>
int loopHitZone1_N(const ClassicTables& tables, Board* board, const Stone& stone, ShotState& state);

extern template int loopHitZone1_N<1, Brumo::ThinkBoard, fMStone<double>>(const ClassicTables& tables,
                                                                          Brumo::ThinkBoard* board,
                                                                          const fMStone<double>& stone,
                                                                          ShotState& state);

// The event loop from a working set whose moving stones are in movingSet,
// then the write-back (2) or the rigid-body finish once the event budget is
// spent (2, or 0 when that finish finds the shot void). 0 also when a
// protected stone leaves play. The board is written only on success.
int resolveCascade(const ClassicTables& tables, FSBoard* fs, Brumo::ThinkBoard* board, ShotState& state);

}  // namespace Pebblon::FastSimulator
