// Cheap geometric questions the candidate generators ask about a position
// instead of simulating: is the path to a target blocked, and for which curl;
// how many guards stand in each lane; can one stone be run back onto another.
//
// The arithmetic mixes single and double precision on purpose: it decides on
// which side of a zone boundary a stone falls, and the zones were fitted that
// way.
#pragma once

#include <cmath>

#include "physics/sheet.h"
#include "strategy/blocking_zones.h"

namespace Pebblon {

// Guard mask: which curl's path to the target is blocked.
inline constexpr unsigned GUARD_NONE = 0;
inline constexpr unsigned GUARD_BLOCKS_L = 1;  // the spin-1 path; keep the _R shot
inline constexpr unsigned GUARD_BLOCKS_R = 2;  // the spin-0 path; keep the _L shot
inline constexpr unsigned GUARD_BLOCKS_BOTH = 3;

// Lane borders (m): the four-foot ring and the house.
inline constexpr double LANE_CENTRE_HALF_WIDTH = FOUR_FOOT_RADIUS;
inline constexpr double LANE_OUTER_LIMIT = IN_HOUSE_LIMIT;

// A run-back line may lean at most 35 degrees from +y.
inline constexpr float RUN_BACK_MIN_DEGREES = 55.0f;
inline constexpr float RUN_BACK_MAX_DEGREES = 125.0f;

namespace PredicateDetail {

// Lateral distance rounded to whole centimetres; the difference is taken in
// single precision.
inline int lateralIndex(float px, float sx) {
    const float gap = px - sx;
    return static_cast<int>(std::fabs(double(gap)) * 100.0 + 0.5);
}

inline bool inside(float dy, float upper, float lower) { return lower < dy && dy < upper; }

inline bool insideEither(float dy, const float row[4]) {
    return inside(dy, row[0], row[1]) || inside(dy, row[2], row[3]);
}

}  // namespace PredicateDetail

namespace PredicateDetail {

// Visits every stone, colour 0 first and each colour in slot order, and asks
// judge which curls it blocks from its lateral index, its dy and its side.
// Blocked flags never clear, so the visit stops once both are set.
template <class B, class P, class F>
unsigned guardMask(const B& board, const P& target, F judge) {
    const float px = static_cast<float>(target.x);
    const float py = static_cast<float>(target.y);
    unsigned mask = GUARD_NONE;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < board.count[c]; ++i) {
            const float sx = static_cast<float>(board.stones[c][i].x);
            const float dy = static_cast<float>(board.stones[c][i].y) - py;
            mask |= judge(lateralIndex(px, sx), dy, px > sx);
            if (mask == GUARD_BLOCKS_BOTH) return mask;
        }
    }
    return mask;
}

}  // namespace PredicateDetail

// Is a draw to target blocked by any stone on the sheet, and for which curl?
// A stone on the -x side stands in the path of the spin-0 draw, which reaches
// the target from that side.
template <class B, class P>
unsigned IsDrawGuard(const B& board, const P& target) {
    using namespace PredicateDetail;
    return guardMask(board, target, [](int idx, float dy, bool onMinusSide) -> unsigned {
        if (idx < DRAW_BOTH_ROWS && inside(dy, draw_y0[idx][0], draw_y0[idx][1])) return GUARD_BLOCKS_BOTH;
        if (idx >= DRAW_ONE_ROWS || !inside(dy, draw_y12[idx][0], draw_y12[idx][1])) return GUARD_NONE;
        return onMinusSide ? GUARD_BLOCKS_R : GUARD_BLOCKS_L;
    });
}

// Is a hit on target blocked, and for which curl? Up to 15 cm off the line a
// stone on the -x side blocks the spin-1 path, further out the spin-0 path;
// mirrored for a stone on the +x side or level with the target.
template <class B, class P>
unsigned IsHitGuard(const B& board, const P& target) {
    using namespace PredicateDetail;
    constexpr int NEAR_LINE_CENTIMETRES = 15;
    return guardMask(board, target, [](int idx, float dy, bool onMinusSide) -> unsigned {
        if (idx < HIT_BOTH_ROWS && insideEither(dy, hit_y0[idx])) return GUARD_BLOCKS_BOTH;
        if (idx >= HIT_ONE_ROWS || !insideEither(dy, hit_y12[idx])) return GUARD_NONE;
        const bool nearLine = idx <= NEAR_LINE_CENTIMETRES;
        return onMinusSide == nearLine ? GUARD_BLOCKS_L : GUARD_BLOCKS_R;
    });
}

namespace PredicateDetail {

// Counts the stones outside the house, both colours, that satisfy inLane.
template <class B, class F>
unsigned countOutsideHouse(const B& board, F inLane) {
    unsigned n = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = board.inHouse[c]; i < board.count[c]; ++i)
            if (inLane(board.stones[c][i].x, board.stones[c][i].y)) ++n;
    return n;
}

}  // namespace PredicateDetail

template <class B>
unsigned IsLeftGuard(const B& board) {
    return PredicateDetail::countOutsideHouse(
        board, [](double x, double y) { return -LANE_OUTER_LIMIT < x && x < -LANE_CENTRE_HALF_WIDTH && y < 0; });
}

template <class B>
unsigned IsRightGuard(const B& board) {
    return PredicateDetail::countOutsideHouse(
        board, [](double x, double y) { return LANE_CENTRE_HALF_WIDTH < x && x < LANE_OUTER_LIMIT && y < 0; });
}

// The centre lane has no condition on y: a stone behind the house in the
// lane counts too.
template <class B>
unsigned IsCenterGuard(const B& board) {
    return PredicateDetail::countOutsideHouse(board,
                                              [](double x, double) { return std::fabs(x) < LANE_CENTRE_HALF_WIDTH; });
}

// Can front be driven straight back onto back: is back behind front, within
// 35 degrees of the line of delivery?
template <class P>
bool IsRunBack(const P& front, const P& back) {
    constexpr float STRAIGHT_GAP = 0.05f;
    constexpr float RIGHT_ANGLE = 1.5707964f;
    constexpr double INVERSE_PI = 0.3183098861837907;
    if (front.y > back.y) return false;
    const float dx = static_cast<float>(back.x - front.x);
    float angle;
    if (std::fabs(dx) < STRAIGHT_GAP) {
        angle = RIGHT_ANGLE;
    } else {
        const float dy = static_cast<float>(back.y - front.y);
        angle = static_cast<float>(std::atan2(double(dy), double(dx)));
    }
    const float degrees = static_cast<float>(double(angle * 180.0f) * INVERSE_PI);
    return RUN_BACK_MIN_DEGREES <= degrees && degrees <= RUN_BACK_MAX_DEGREES;
}

}  // namespace Pebblon
