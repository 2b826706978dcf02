// The rules of the game that the player itself holds: the stones of an end,
// which of its first shots a protection rule covers and what it protects,
// and where the server takes stones out of play. The number of ends is the
// server's: it arrives with every state.
//
// A mixed-doubles end (one stone of each side placed before the end, then
// five deliveries each) is played as the last ten shots of a sixteen-stone
// end: its deliveries 0 to 9 are shot numbers 6 to 15, and the placed
// stones stand for stones thrown earlier (the guard colour 0's, the house
// stone colour 1's, as the set-up gives them to the side throwing first and
// to the side throwing last). The alternation, the hammer, the board and the
// search stay those of the standard end.
#pragma once

#include "physics/protection_rule.h"
#include "physics/removal_limits.h"

namespace Pebblon {

struct GameRules {
    int stonesPerEnd = 16;    // both sides together
    int protectedStones = 4;  // the first shots of an end (shot numbers 0 to this - 1) the rule covers
    ProtectionRule protection = ProtectionRule::OpponentGuards;
    // Read by the fcv1 ice; the classic ice keeps the old servers' lines.
    RemovalLimits removal = JSON_SERVER_REMOVAL;
    // The shot number of an end's first delivery: shots before it are never
    // thrown (mixed doubles).
    int firstShot = 0;

    // The last shot number of an end, from 0.
    constexpr int lastShot() const { return stonesPerEnd - 1; }
    // Deliveries of each side in an end.
    constexpr int deliveriesPerSide() const { return (stonesPerEnd - firstShot) / 2; }
    // The protection rule in shots left in the end (counted after the
    // shot): while more than this remain, stones are marked and protected;
    // at exactly this many the last marks come off.
    constexpr int freeGuardEndShotsLeft() const { return lastShot() - protectedStones; }
};

// The rules of today's servers: sixteen stones, four protected.
inline constexpr GameRules STANDARD_RULES{};

// The HTTP servers' standard games: shots 0 to 4 of an end protected, under
// `fgz_rule` (EveryGuard) or `no_tick_rule` (CentreLine), with their lines.
inline constexpr int HTTP_PROTECTED_STONES = 5;
constexpr GameRules httpServerRules(ProtectionRule protection) {
    GameRules rules;
    rules.protectedStones = HTTP_PROTECTED_STONES;
    rules.protection = protection;
    rules.removal = HTTP_SERVER_REMOVAL;
    return rules;
}

// Mixed doubles on the HTTP servers: ten deliveries an end, the first three
// under `modified_fgz_rule`, with those servers' lines.
inline constexpr int MIXED_DOUBLES_DELIVERIES = 10;
inline constexpr int MIXED_DOUBLES_PROTECTED_DELIVERIES = 3;
inline constexpr int MIXED_DOUBLES_FIRST_SHOT = 16 - MIXED_DOUBLES_DELIVERIES;
constexpr GameRules mixedDoublesRules() {
    GameRules rules;
    rules.firstShot = MIXED_DOUBLES_FIRST_SHOT;
    rules.protectedStones = MIXED_DOUBLES_FIRST_SHOT + MIXED_DOUBLES_PROTECTED_DELIVERIES;
    rules.protection = ProtectionRule::EveryStone;
    rules.removal = HTTP_SERVER_REMOVAL;
    return rules;
}
static_assert(mixedDoublesRules().deliveriesPerSide() * 2 == MIXED_DOUBLES_DELIVERIES);

// Stone slots of a position the server sends: one per stone of the end,
// even slots colour 0.
inline constexpr int RECEIVED_STONES = STANDARD_RULES.stonesPerEnd;

}  // namespace Pebblon
