// From the shot a player asked for to the stones at rest: the execution noise
// of the game's physics, its speed limit, the physics itself and the rules.
// Both protocols' games throw through it, so they play the same game.
#pragma once

#include <array>
#include <cstdint>

#include "referee/physics/execution_noise.h"
#include "referee/physics/fcv1/fcv1_noise.h"
#include "referee/game/game.h"

namespace Pebblon::Referee {

// Each side has four throwers, as the servers have four players per team
// (shot s of an end is thrown by the side's player_order[s / 4]).
inline constexpr int THROWERS_PER_SIDE = 4;

// The place in a side's player order that throws shot `shotIndex` of an end.
inline int throwingTurn(int shotIndex) { return shotIndex / (STONES_PER_END / THROWERS_PER_SIDE); }

class ShotThrower {
public:
    ShotThrower(const GameSettings& settings, uint64_t gameSeed);

    // Plays `shot.asked` at `shot.shot` of `shot.end` for `shot.side`, thrown
    // by that side's player `thrower` (0 to 3), on `stones`, which then hold
    // the stones as they rest. Fills `thrown`, `discarded`, `hogViolation`,
    // `guardZoneFoul`, `after`, and `paths` when the settings record them or
    // `wantPaths` asks for them.
    void play(ShotRecord& shot, int thrower, EndStones& stones, bool wantPaths = false);

    // The seed of a thrower's noise under fcv1, as the servers announce it.
    uint32_t throwerSeed(int side, int thrower) const { return seeds_[side][thrower]; }

private:
    const GameSettings& settings_;
    uint64_t gameSeed_;
    std::array<std::array<uint32_t, THROWERS_PER_SIDE>, 2> seeds_{};
    std::array<std::array<SeededRandom, THROWERS_PER_SIDE>, 2> streams_;
};

}  // namespace Pebblon::Referee
