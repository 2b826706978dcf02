// The rules of an end: delivering a stone (hog line, free guard zone) and
// counting the score when all sixteen stones have been played.
#pragma once

#include <array>

#include "referee/sheet_geometry.h"
#include "referee/stone_paths.h"

namespace Pebblon::Referee {

inline constexpr int FREE_GUARD_ZONE_SHOTS = 4;  // shots of an end that guards are protected

struct ShotOutcome {
    EndStones stones;
    bool deliveredTouched = false;
    bool hogViolation = false;   // delivered stone rested short of the hog line untouched
    bool guardZoneFoul = false;  // it removed a protected guard; the position was restored
    int steps = 0;
};

// Stones of the side not throwing that the free guard zone protects during
// the first shots of an end.
std::array<bool, STONES_PER_END> protectedGuards(const EndStones& stones, int shotIndex);

// Plays shot `shotIndex` (0..15) of the end with the velocity actually thrown;
// `paths`, when given, receives the paths of the stones that moved.
ShotOutcome playShot(const EndStones& before, int shotIndex, const Shot& thrown, ShotPaths* paths = nullptr);

// Signed score of a finished end: positive for the side throwing first in
// this end (even slots), negative for the side with the hammer.
int endScore(const EndStones& stones);

// The stone a thrown-away shot leaves: nothing moves, the stone is out of play.
ShotOutcome discardShot(const EndStones& before, int shotIndex);

}  // namespace Pebblon::Referee
