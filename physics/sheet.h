// The internal frame of the sheet, its constants and the small value types
// every part of the player shares.
//
// Origin at the tee centre, +y from the thrower towards the house, +x to the
// right. Many limits are single-precision literals widened to double; the
// values below are those widened doubles, and every comparison uses them.
#pragma once

#include <cmath>
#include <cstdint>

namespace Pebblon {

inline constexpr double STONE_RADIUS = 0.14499999582767487;     // m
inline constexpr double STONE_DIAMETER = 0.28999999165534973;   // m
inline constexpr double IN_HOUSE_LIMIT = 1.975000038743019;     // m from the tee
inline constexpr double FOUR_FOOT_RADIUS = 0.6100000143051147;  // m, 0.61f widened
inline constexpr double RELEASE_DISTANCE = 36.399999499320984;  // m, release point to tee
inline constexpr double SIDE_LIMIT = 2.230000004172325;         // m, |x| of a stone in play
inline constexpr double BACK_LIMIT = 1.975000038743019;         // m, largest y (exclusive)
inline constexpr double FRONT_LIMIT = -36.54499949514866;       // m, smallest y (exclusive)
inline constexpr double FRICTION = 12.00921630859375;           // m/s^2
inline constexpr double CURL_RATE = 0.06669600307941437;        // rad/s
inline constexpr double FV_MAX = 33.74270291485257;             // m/s, top of the tables

// Server frame to internal frame: the tee is at server (2.375, 4.88).
inline constexpr double SERVER_TEE_X = 2.375;
inline constexpr double SERVER_TEE_Y = 4.880000114440918;  // 4.88f widened

template <class T>
struct fPosXY {
    T x;
    T y;
};

// A point with its polar coordinates about the tee; keep the four fields
// consistent by writing through set().
template <class T>
struct fPosXYRT {
    T x;
    T y;
    T r;  // distance from the tee
    T t;  // atan2(y, x), from +x towards +y

    void set(T px, T py) {
        x = px;
        y = py;
        r = std::hypot(px, py);
        t = std::atan2(py, px);
    }
};

// A moving stone as handed to the collision search.
template <class T>
struct fMStone {
    T x;
    T y;
    T vx;
    T vy;
    T w;  // +CURL_RATE for spin 0, -CURL_RATE for spin 1
};

// A continuous shot. Spin 0 turns positively and curls towards +x.
template <class T>
struct fMoveXY {
    T vx;
    T vy;
    int spin;
};

// A continuous shot with the half-widths of the velocity region the caller
// treats as equivalent to it.
template <class T>
struct fRMoveXY {
    T vx;
    T vy;
    int spin;
    T wx;
    T wy;
};

static_assert(sizeof(fPosXYRT<double>) == 32);
static_assert(sizeof(fMoveXY<double>) == 24);
static_assert(sizeof(fRMoveXY<double>) == 40);

// (a, b) = (length cos angle, length sin angle). Aiming callers store a in vy
// and b in vx, since directions are measured from +y towards +x.
inline void rotate(double length, double angle, double* a, double* b) {
    *a = length * std::cos(angle);
    *b = length * std::sin(angle);
}

// A path table's displacement (dx, dy) expressed in the sheet frame for a stone
// whose path frame is rotated by phi = direction + turn.
inline fPosXY<double> displaced(double x, double y, double phi, double dx, double dy) {
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    return {x + dx * c + dy * s, y + dy * c - dx * s};
}

// Strict bounds: a stone centred exactly on a limit is out of play.
inline bool inPlayArea(double x, double y) {
    return -SIDE_LIMIT < x && x < SIDE_LIMIT && FRONT_LIMIT < y && y < BACK_LIMIT;
}

inline fPosXY<double> serverToInternal(float sx, float sy) {
    return {static_cast<double>(sx) - SERVER_TEE_X, SERVER_TEE_Y - static_cast<double>(sy)};
}

}  // namespace Pebblon
