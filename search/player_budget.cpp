#include "search/player_budget.h"

#include <algorithm>

#include "physics/game_rules.h"

namespace Pebblon::Brumo {

// Where the long reserve applies it keeps back at least the short one.
static_assert(CLOCK_RESERVE_MS + PER_SHOT_RESERVE_MS >= REPLY_OVERHEAD_RESERVE_MS);
static_assert(PER_SHOT_RESERVE_MS >= LATER_REPLY_RESERVE_MS);

int64_t ownShotsLeft(int shot, int end, int numEnds, const GameRules& rules) {
    // A malformed shot number is read as the nearest real one, as the board
    // does.
    const int lastShot = rules.lastShot();
    const int64_t thisEnd = (lastShot - int64_t{std::clamp(shot, rules.firstShot, lastShot)}) / 2 + 1;
    const int64_t endsAfter = std::max<int64_t>(0, int64_t{numEnds} - 1 - end);
    return thisEnd + int64_t{rules.deliveriesPerSide()} * endsAfter;
}

int64_t shortClockReserveMs(int64_t shots) { return REPLY_OVERHEAD_RESERVE_MS + LATER_REPLY_RESERVE_MS * (shots - 1); }

std::optional<uint64_t> thinkingBudgetMs(int64_t timeLeftMs, int shot, int end, int numEnds, uint64_t ceilingMs,
                                         const GameRules& rules) {
    if (timeLeftMs == -1 || timeLeftMs == UNLIMITED_CLOCK_MS) return std::min(DEFAULT_BUDGET_MS, ceilingMs);
    const int64_t t = ownShotsLeft(shot, end, numEnds, rules);
    const int64_t longReserve = CLOCK_RESERVE_MS + PER_SHOT_RESERVE_MS * t;
    if (timeLeftMs > longReserve) return std::min(static_cast<uint64_t>((timeLeftMs - longReserve) / t), ceilingMs);
    // The long reserve never falls below the short one, so this stays below the clock too.
    const int64_t spare = timeLeftMs - shortClockReserveMs(t);
    if (spare < static_cast<int64_t>(MIN_SEARCH_BUDGET_MS) * t) return std::nullopt;
    return std::min(static_cast<uint64_t>(spare / t), ceilingMs);
}

}  // namespace Pebblon::Brumo
