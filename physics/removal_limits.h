// Where a stone leaves play on the newer servers' sheet (the `fcv1` ice):
// while stones move, and once every stone rests. The JSON servers and the
// HTTP servers draw these lines differently; the game's rules carry the
// ones the server plays.
//
// Positions of a stone's centre in the model's frame (physics/sheet.h: tee
// at the origin, +y towards the back line).
#pragma once

#include <cmath>
#include <limits>

#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon {

struct RemovalLimits {
    double side;         // m, |x| of a centre on the side limit
    double backMoving;   // m, y of a centre on the back limit while stones move
    double backBoard;    // m, y of a centre on the limit behind the thrower while stones move
    double backAtRest;   // m, y of a centre on the back limit once every stone rests
    double hogAtRest;    // m, y of a centre on the hog limit once every stone rests
    bool onLimitInPlay;  // whether a centre exactly on a limit is still in play
};
static_assert(sizeof(RemovalLimits) == 48);

inline constexpr double NO_REMOVAL_LIMIT = std::numeric_limits<double>::infinity();  // m

// The JSON servers: out as soon as a stone touches a side line, is wholly
// past the back line or wholly behind the thrower's back board; at rest, also
// when it has not wholly crossed the hog line.
inline constexpr double FCV1_BACK_BOARD_Y = -1.829;  // m, behind the hack in their frame
inline constexpr RemovalLimits JSON_SERVER_REMOVAL{
    FCV1_HALF_WIDTH - FCV1_STONE_RADIUS,
    FCV1_BACK_LINE_Y + FCV1_STONE_RADIUS - FCV1_TEE_Y,  // 1.974
    FCV1_BACK_BOARD_Y + FCV1_STONE_RADIUS - FCV1_TEE_Y,
    FCV1_BACK_LINE_Y + FCV1_STONE_RADIUS - FCV1_TEE_Y,
    FCV1_HOG_LIMIT_Y,
    false,
};

// The HTTP servers (their newest published build): out while moving only
// past |x| = 2.085; at rest also with the centre past the back line or short
// of the hog line. A centre on a limit stays in play.
inline constexpr double HTTP_SIDE_LIMIT = 2.085;  // m, |x|
inline constexpr RemovalLimits HTTP_SERVER_REMOVAL{
    HTTP_SIDE_LIMIT, NO_REMOVAL_LIMIT, -NO_REMOVAL_LIMIT, FCV1_BACK_LINE_Y - FCV1_TEE_Y, FCV1_HOG_Y - FCV1_TEE_Y, true,
};

inline bool inPlayWhileMoving(const RemovalLimits& l, double x, double y) {
    if (l.onLimitInPlay) return std::abs(x) <= l.side && y <= l.backMoving && y >= l.backBoard;
    return std::abs(x) < l.side && y < l.backMoving && y > l.backBoard;
}

inline bool inPlayAtRest(const RemovalLimits& l, double x, double y) {
    if (!inPlayWhileMoving(l, x, y)) return false;
    if (l.onLimitInPlay) return y <= l.backAtRest && y >= l.hogAtRest;
    return y < l.backAtRest && y > l.hogAtRest;
}

}  // namespace Pebblon
