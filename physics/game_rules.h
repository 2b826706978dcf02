// The rules of the game that the player itself holds: the stones of an end,
// which of its first shots a protection rule covers and what it protects,
// and where the server takes stones out of play. The number of ends is the
// server's: it arrives with every state.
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

    // The last shot number of an end, from 0.
    constexpr int lastShot() const { return stonesPerEnd - 1; }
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

// Stone slots of a position the server sends: one per stone of the end,
// even slots colour 0.
inline constexpr int RECEIVED_STONES = STANDARD_RULES.stonesPerEnd;

}  // namespace Pebblon
