// Thinking time of one decision.
//
// With a long clock the budget shares what is left, less a generous reserve,
// over the shots still to throw. With a short one the reserve shrinks to what
// the replies themselves cost: every reply comes some milliseconds after its
// budget (the wait for the workers, the set-up, the pipe), and no budget may
// reach the clock, or the reply arrives after it. When the clock cannot pay
// for even the shortest search, the decision answers without one.
#pragma once

#include <cstdint>
#include <optional>

#include "physics/game_rules.h"

namespace Pebblon::Brumo {

// Used when the server gives no remaining time (-1) or an unlimited one.
inline constexpr uint64_t DEFAULT_BUDGET_MS = 5000;
// A clock of INT32_MAX milliseconds (about 24.8 days) is the servers' way of
// saying "no limit"; dividing it over the remaining shots would think for hours.
inline constexpr int64_t UNLIMITED_CLOCK_MS = 2147483647;
// A long clock keeps this much back for the last shots, and this much per
// shot for the messages; above both the budget is shared evenly.
inline constexpr int64_t CLOCK_RESERVE_MS = 2000;
inline constexpr int64_t PER_SHOT_RESERVE_MS = 400;
// A short clock keeps back what this reply may cost beyond its budget on a
// busy machine, the worst case included: the join of the last search's late
// workers and its table reset running into this request (the lateness
// measured is in docs/measurements.md)...
inline constexpr int64_t REPLY_OVERHEAD_RESERVE_MS = 500;
// ...and, for each later shot of this player, what such a reply usually
// costs beyond its budget, so that the reserve is still there at the last.
inline constexpr int64_t LATER_REPLY_RESERVE_MS = 30;
// No move thinks longer than this, whatever the clock: a server's clock of
// days would otherwise be spent on one shot while it waits.
inline constexpr uint64_t MOVE_BUDGET_CEILING_MS = 60000;
// A search shorter than this is not worth its start: answer without one.
inline constexpr uint64_t MIN_SEARCH_BUDGET_MS = 1;

// The number of shots this player still throws in the game, this one
// included. An extra end counts as the last end, whichever way the server
// announces it (end at or beyond the number of ends, or the number of ends
// grown to end + 1): only its own shots are left. Each later end brings the
// rules' deliveries of one side.
int64_t ownShotsLeft(int shot, int end, int numEnds, const GameRules& rules = STANDARD_RULES);

// The part of a short clock kept back from the search for `shots` replies.
int64_t shortClockReserveMs(int64_t shots);

// Milliseconds each worker may think, or nothing when the clock is too short
// to search at all (the strategy's first candidate is then played at once).
// Without a clock (-1) or with an unlimited one, DEFAULT_BUDGET_MS; an
// overdrawn clock (negative, other than -1) is too short. Never more than
// `ceilingMs`.
std::optional<uint64_t> thinkingBudgetMs(int64_t timeLeftMs, int shot, int end, int numEnds,
                                         uint64_t ceilingMs = MOVE_BUDGET_CEILING_MS,
                                         const GameRules& rules = STANDARD_RULES);

}  // namespace Pebblon::Brumo
