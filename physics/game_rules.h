// The rules of the game that the player itself holds: the stones of an end
// and how many of its first stones the free-guard-zone rule covers. The
// number of ends is the server's: it arrives with every SETSTATE.
#pragma once

namespace Pebblon {

struct GameRules {
    int stonesPerEnd = 16;    // both sides together
    int protectedStones = 4;  // the first stones of an end during which a guard may not be removed

    // The last shot number of an end, from 0.
    constexpr int lastShot() const { return stonesPerEnd - 1; }
    // The free-guard-zone rule in shots left in the end (counted after the
    // shot): while more than this remain, guards are marked and protected;
    // at exactly this many the last marks come off.
    constexpr int freeGuardEndShotsLeft() const { return lastShot() - protectedStones; }
};

// The rules of today's servers: sixteen stones, four protected.
inline constexpr GameRules STANDARD_RULES{};

// Stone slots of a position the server sends: one per stone of the end,
// even slots colour 0.
inline constexpr int RECEIVED_STONES = STANDARD_RULES.stonesPerEnd;

}  // namespace Pebblon
