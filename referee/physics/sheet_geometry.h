// The referee's view of the sheet, in the game server's coordinates: metres,
// the tee at (2.375, 4.88), stones delivered from (2.375, 41.28) towards
// smaller y. The referee shares no code with the player; these are the
// sheet's own dimensions.
#pragma once

#include <array>
#include <cmath>

namespace Pebblon::Referee {

inline constexpr double SHEET_WIDTH = 4.75;                              // m
inline constexpr double TEE_X = 2.375;                                   // m, centre line
inline constexpr double TEE_Y = 4.88;                                    // m, tee line
inline constexpr double RELEASE_Y = 41.28;                               // m, where a delivered stone starts
inline constexpr double HOG_LINE_Y = 11.28;                              // m
inline constexpr double BACK_LINE_Y = 3.05;                              // m
inline constexpr double HOUSE_RADIUS = 1.83;                             // m
inline constexpr double STONE_RADIUS_M = 0.145;                          // m
inline constexpr double SCORING_RADIUS = HOUSE_RADIUS + STONE_RADIUS_M;  // m, centre to tee

inline constexpr int STONES_PER_END = 16;

// Motion model of a stone on ice.
inline constexpr double ICE_FRICTION = 12.009216;  // m/s^2, loss of speed along the motion
inline constexpr double CURL_RATE_RAD = 0.066696;  // rad/s, spin of a delivered stone

struct Point {
    double x = 0.0;
    double y = 0.0;
};

inline double distanceToTee(Point p) { return std::hypot(p.x - TEE_X, p.y - TEE_Y); }
inline bool inHouse(Point p) { return distanceToTee(p) < SCORING_RADIUS; }

// A stone leaves play once its centre is more than a radius beyond the back
// line, or within a radius of a side line.
inline bool beyondBackOrSide(Point p) {
    return p.y < BACK_LINE_Y - STONE_RADIUS_M || p.x <= STONE_RADIUS_M || p.x >= SHEET_WIDTH - STONE_RADIUS_M;
}

// A delivered stone resting here has not crossed the hog line.
inline bool shortOfHog(Point p) { return p.y >= HOG_LINE_Y - STONE_RADIUS_M; }

// Free guard zone: outside the house, between the tee line and the hog line.
inline bool inFreeGuardZone(Point p) { return !inHouse(p) && p.y > TEE_Y && p.y < HOG_LINE_Y; }

// One slot per stone of an end: slot k is the k-th stone delivered, so even
// slots belong to the side throwing first in this end.
struct SlotStone {
    Point at;
    bool inPlay = false;
};
using EndStones = std::array<SlotStone, STONES_PER_END>;

struct Shot {
    double vx = 0.0;  // m/s
    double vy = 0.0;  // m/s, negative towards the house
    int spin = 0;     // 0 curls towards +x, 1 towards -x
    // rad/s, the size of the spin as released; 0 when only its sense was
    // given (the physics then turns the stone at its own rate).
    double spinSize = 0.0;
};

}  // namespace Pebblon::Referee
