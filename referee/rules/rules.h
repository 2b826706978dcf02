// The rules of an end: delivering a stone (hog line, free guard zone) and
// counting the score when the end's stones have all been played (sixteen,
// or ten and the two placed stones of mixed doubles), on the sheet of the
// game's physics.
#pragma once

#include <array>

#include "referee/physics/server_frame.h"
#include "referee/physics/server_physics.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/physics/stone_paths.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

struct ShotOutcome {
    EndStones stones;
    bool deliveredTouched = false;
    bool hogViolation = false;   // delivered stone rested short of the hog line untouched
    bool guardZoneFoul = false;  // it removed a protected guard; the position was restored
    int steps = 0;
};

// Stones of the side not throwing that the free guard zone protects during
// the first shots of an end: as many shots as the rules say, guards by the
// physics' sheet lines.
std::array<bool, STONES_PER_END> protectedGuards(const GameProfile& profile, const EndStones& stones, int shotIndex);

// Plays shot `shotIndex` (0..15, mixed doubles 0..9) of the end with the velocity actually thrown;
// `paths`, when given, receives the paths of the stones that moved. `end`
// lays out the world of a physics that depends on it (the servers').
ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths, const EndContext& end);
// The same in the first end, the second side holding the hammer.
ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths = nullptr);

// Signed score of a finished end, counted in the physics' house: positive
// for the side throwing first in this end (even slots), negative for the
// side with the hammer.
int endScore(const ServerPhysics& physics, const EndStones& stones);

// The stone a thrown-away shot leaves: nothing moves, the stone is out of play.
ShotOutcome discardShot(const EndStones& before, int shotIndex);

}  // namespace Pebblon::Referee
