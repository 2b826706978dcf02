// The rules of an end: delivering a stone (hog line, free guard zone) and
// counting the score when all sixteen stones have been played.
#pragma once

#include <array>

#include "referee/game_profile.h"
#include "referee/server_frame.h"
#include "referee/sheet_geometry.h"
#include "referee/stone_paths.h"

namespace Pebblon::Referee {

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

// The same under the game's physics and rules: with `fcv1` the servers' sheet
// lines, free guard zone and house; the rules set how many shots the free
// guard zone protects. The functions above are the classic four-rock game.
std::array<bool, STONES_PER_END> protectedGuards(const GameProfile& profile, const EndStones& stones, int shotIndex);
// `end` matters to `fcv1` only, whose world is laid out by it.
ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths = nullptr, const EndContext& end = {});
int endScore(PhysicsModel physics, const EndStones& stones);

// The stone a thrown-away shot leaves: nothing moves, the stone is out of play.
ShotOutcome discardShot(const EndStones& before, int shotIndex);

}  // namespace Pebblon::Referee
