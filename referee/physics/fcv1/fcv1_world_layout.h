// How the servers' physics library lays out its Box2D world, which decides
// the rounding of every step and the order in which Box2D meets contacts (and
// so how crowded shots end). The world holds one body per stone slot of the
// end in a fixed order, team 0's eight stones then team 1's (body slot =
// 8 x team + index). Positions live in single precision in a frame with the
// sheet's centre at the origin; in odd ends the stones are thrown from the
// other end of the sheet, so that frame is turned half a turn.
#pragma once

#include <box2d/box2d.h>

#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {

inline constexpr int FCV1_BODIES = STONES_PER_END;
inline constexpr int FCV1_BODIES_PER_TEAM = FCV1_BODIES / 2;
// The sheet's centre in the servers' frame (m): the tee is 17.3735 beyond it.
inline constexpr float FCV1_SHEET_CENTRE_Y = 21.0315f;

// The library's body for the stone thrown at shot `recordSlot` of the end.
// In mixed doubles a team's placed stone (slot 10 or 11) comes first, its
// k-th delivery at k + 1; the slots no end uses keep the last two bodies.
inline constexpr int FCV1_UNUSED_SLOTS_FROM = FIRST_PLACED_SLOT + 2;
inline int fcv1BodySlot(int recordSlot, const EndContext& end) {
    const int team = teamOfSlot(recordSlot, end.hammer);
    int index = recordSlot / 2;
    if (end.placedStones && recordSlot < FIRST_PLACED_SLOT) index = recordSlot / 2 + 1;
    else if (end.placedStones && recordSlot < FCV1_UNUSED_SLOTS_FROM) index = 0;
    return FCV1_BODIES_PER_TEAM * team + index;
}

// A point of the servers' frame in the library's, and back; the library's
// numbers are single precision, so the conversion rounds as it does.
inline b2Vec2 fcv1WorldPoint(Point server, const EndContext& end) {
    const float x = static_cast<float>(server.x), y = static_cast<float>(server.y);
    return end.end % 2 == 0 ? b2Vec2(x, y - FCV1_SHEET_CENTRE_Y) : b2Vec2(-x, -y + FCV1_SHEET_CENTRE_Y);
}
inline Point fcv1ServerPoint(b2Vec2 world, const EndContext& end) {
    return end.end % 2 == 0 ? Point{world.x, world.y + FCV1_SHEET_CENTRE_Y}
                            : Point{-world.x, -world.y + FCV1_SHEET_CENTRE_Y};
}
// A velocity turns with the frame.
inline b2Vec2 fcv1WorldVelocity(double vx, double vy, const EndContext& end) {
    const float x = static_cast<float>(vx), y = static_cast<float>(vy);
    return end.end % 2 == 0 ? b2Vec2(x, y) : b2Vec2(-x, -y);
}

}  // namespace Pebblon::Referee
