#include "search/player_budget.h"

namespace Pebblon::Brumo {

int64_t ownShotsLeft(int shot, int end, int numEnds) {
    const int64_t t = (15 - int64_t{shot}) / 2 + 8 * (int64_t{numEnds} - end) - 7;
    return t > 0 ? t : 1;
}

uint64_t thinkingBudgetMs(int64_t timeLeftMs, int shot, int end, int numEnds) {
    if (timeLeftMs == -1 || timeLeftMs == UNLIMITED_CLOCK_MS) return DEFAULT_BUDGET_MS;
    if (timeLeftMs < 0) return 0;
    const uint64_t time = static_cast<uint64_t>(timeLeftMs);
    const uint64_t t = static_cast<uint64_t>(ownShotsLeft(shot, end, numEnds));
    const uint64_t reserve = CLOCK_RESERVE_MS + PER_SHOT_RESERVE_MS * t;
    return time > reserve ? (time - reserve) / t : time / t;
}

}  // namespace Pebblon::Brumo
