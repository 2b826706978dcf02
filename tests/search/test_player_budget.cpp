#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "search/player_budget.h"

namespace Pebblon::Brumo {
namespace {

struct BudgetCase {
    const char* what;
    int64_t timeLeftMs;
    int shot, end, numEnds;
    uint64_t budgetMs;
};

TEST(PlayerBudget, ThinkingTimeFollowsTheClock) {
    const BudgetCase cases[] = {
        // Last shot of the last end: one shot to go, so t = 1.
        {"last shot, plenty of time", 60000, 14, 9, 10, 57600},
        {"last shot, exactly the reserve", 2400, 14, 9, 10, 2400},
        // First shot of a ten-end game: 80 shots to go.
        {"first shot of the game", 600000, 0, 0, 10, 7075},
        {"short clock divided without reserve", 30000, 0, 0, 10, 375},
        {"time not given", -1, 5, 3, 10, 5000},
        {"unlimited clock", 2147483647, 0, 0, 10, 5000},
        {"overdrawn clock", -2, 3, 4, 10, 0},
        {"very overdrawn clock", -600000, 3, 4, 10, 0},
        {"empty clock", 0, 3, 4, 10, 0},
        // An extra end (end == numEnds) leaves t <= 0; it counts as one shot.
        {"extra end, t = 0", 10000, 14, 10, 10, 7600},
        {"second extra end, t < 0", 10000, 0, 11, 10, 7600},
        {"extra end, short clock", 2000, 0, 11, 10, 2000},
        {"malformed header at the int limits", 300, INT_MIN, INT_MAX, INT_MIN, 300},
        {"malformed header, huge shot count", 600000, INT_MIN, 0, 10, 0},
        // Just above the clock large enough for the reserve: 3 shots, 3200 ms reserve.
        {"one ms above the reserve", 3201, 10, 9, 10, 0},
    };
    for (const BudgetCase& c : cases) {
        EXPECT_EQ(thinkingBudgetMs(c.timeLeftMs, c.shot, c.end, c.numEnds), c.budgetMs) << c.what;
    }
}

TEST(PlayerBudget, OwnShotsCountIncludesThisOne) {
    EXPECT_EQ(ownShotsLeft(14, 9, 10), 1);
    EXPECT_EQ(ownShotsLeft(15, 9, 10), 1);
    EXPECT_EQ(ownShotsLeft(0, 9, 10), 8);
    EXPECT_EQ(ownShotsLeft(1, 9, 10), 8);
    EXPECT_EQ(ownShotsLeft(0, 0, 10), 80);
    EXPECT_EQ(ownShotsLeft(0, 10, 10), 1);  // extra end
}

}  // namespace
}  // namespace Pebblon::Brumo
