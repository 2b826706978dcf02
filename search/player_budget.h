// Thinking time of one searched decision.
#pragma once

#include <cstdint>

namespace Pebblon::Brumo {

// Used when the server gives no remaining time (-1) or an unlimited one.
inline constexpr uint64_t DEFAULT_BUDGET_MS = 5000;
// A clock of INT32_MAX milliseconds (about 24.8 days) is the servers' way of
// saying "no limit"; dividing it over the remaining shots would think for hours.
inline constexpr int64_t UNLIMITED_CLOCK_MS = 2147483647;
// Kept back from the clock for the last shots, and per shot for the messages.
inline constexpr int64_t CLOCK_RESERVE_MS = 2000;
inline constexpr int64_t PER_SHOT_RESERVE_MS = 400;

// The number of shots this player still throws in the game, this one
// included; an extra end beyond the scheduled ones counts as one shot.
int64_t ownShotsLeft(int shot, int end, int numEnds);

// Milliseconds each worker may think: the remaining time, less the reserves,
// shared evenly over the shots still to throw. An overdrawn clock (negative,
// other than -1) gets 0 ms: each worker then plays its first batch of
// playouts and stops, which is the shortest search there is, and the
// smallest budget any non-negative clock can give.
uint64_t thinkingBudgetMs(int64_t timeLeftMs, int shot, int end, int numEnds);

}  // namespace Pebblon::Brumo
