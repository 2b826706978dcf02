#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "search/player_budget.h"

namespace Pebblon::Brumo {
namespace {

constexpr std::optional<uint64_t> NO_SEARCH = std::nullopt;

struct BudgetCase {
    const char* what;
    int64_t timeLeftMs;
    int shot, end, numEnds;
    std::optional<uint64_t> budgetMs;  // nothing: answered without a search
};

std::optional<uint64_t> budgetOf(const BudgetCase& c) {
    return thinkingBudgetMs(c.timeLeftMs, c.shot, c.end, c.numEnds);
}

TEST(PlayerBudget, ALongClockIsSharedOverTheShotsLeftLessTheReserves) {
    const BudgetCase cases[] = {
        // Last shot of the last end (t = 1): 60000 - 2000 - 400.
        {"last shot, plenty of time", 60000, 14, 9, 10, 57600},
        // First shot of a ten-end game (t = 80): (600000 - 2000 - 32000) / 80.
        {"first shot of the game", 600000, 0, 0, 10, 7075},
        {"time not given", -1, 5, 3, 10, 5000},
        {"unlimited clock", 2147483647, 0, 0, 10, 5000},
        // A clock of ten days: one move may not take a day of it.
        {"a clock of days, held to the ceiling", 864000000, 0, 0, 10, 60000},
        // Just above the long reserve (3 shots, 3200 ms): the shortest search.
        {"one ms above the long reserve", 3201, 10, 9, 10, 0},
        {"malformed shot number read as shot 0", 600000, INT_MIN, 0, 10, 7075},
    };
    for (const BudgetCase& c : cases) EXPECT_EQ(budgetOf(c), c.budgetMs) << c.what;
}

TEST(PlayerBudget, AShortClockKeepsAReserveForEveryReplyAndMaySkipTheSearch) {
    // Short-clock reserve: 500 ms for this reply and 30 ms for each later one.
    const BudgetCase cases[] = {
        {"last shot, 2400 ms", 2400, 14, 9, 10, 1900},
        {"last shot, 600 ms", 600, 15, 9, 10, 100},
        {"last shot, 501 ms", 501, 14, 9, 10, 1},
        {"last shot, 500 ms", 500, 14, 9, 10, NO_SEARCH},
        {"last shot, 400 ms", 400, 15, 9, 10, NO_SEARCH},
        {"last shot, 100 ms", 100, 14, 9, 10, NO_SEARCH},
        {"last shot, 1 ms", 1, 14, 9, 10, NO_SEARCH},
        {"last shot, 0 ms", 0, 14, 9, 10, NO_SEARCH},
        {"overdrawn clock", -2, 3, 4, 10, NO_SEARCH},
        {"very overdrawn clock", -600000, 3, 4, 10, NO_SEARCH},
        // 80 shots: (30000 - 500 - 79 * 30) / 80.
        {"short clock for a whole game", 30000, 0, 0, 10, 339},
        // Three shots (t = 3): (2400 - 560) / 3.
        {"third-last shot, 2400 ms", 2400, 10, 9, 10, 613},
        {"third-last shot, 600 ms", 600, 11, 9, 10, 13},
        {"third-last shot, 562 ms", 562, 10, 9, 10, NO_SEARCH},
        {"third-last shot, 563 ms", 563, 10, 9, 10, 1},
        // Two ends to go from here: 16 shots, (4000 - 950) / 16.
        {"first shot of the last two ends", 4000, 1, 8, 10, 190},
        {"malformed header at the int limits", 300, INT_MIN, INT_MAX, INT_MIN, NO_SEARCH},
    };
    for (const BudgetCase& c : cases) EXPECT_EQ(budgetOf(c), c.budgetMs) << c.what;
}

TEST(PlayerBudget, AnExtraEndIsALastEndUnderEitherConvention) {
    // One server keeps the number of ends (end >= numEnds in an extra end),
    // another grows it to end + 1; the budget must not tell them apart.
    struct ExtraEndCase {
        int64_t timeLeftMs;
        int shot;
        std::optional<uint64_t> budgetMs;
    };
    const ExtraEndCase cases[] = {
        // Eight shots (t = 8): short reserve 710 ms, long reserve 5200 ms.
        {10000, 0, 600},
        {2400, 0, 211},
        {2400, 1, 211},
        {1000, 0, 36},
        {710, 0, NO_SEARCH},
        {400, 0, NO_SEARCH},
        {100, 0, NO_SEARCH},
        {1, 1, NO_SEARCH},
        {0, 0, NO_SEARCH},
        // Four shots (t = 4): long reserve 3600, short 590.
        {4000, 9, 100},
        {2400, 8, 452},
        {700, 9, 27},
        {400, 9, NO_SEARCH},
        // Three shots (t = 3), where the scheduled number of ends gave the whole clock.
        {2400, 11, 613},
        // The last shot (t = 1).
        {2400, 14, 1900},
        {2400, 15, 1900},
        {600, 15, 100},
        {400, 15, NO_SEARCH},
        {100, 14, NO_SEARCH},
        {1, 15, NO_SEARCH},
        {0, 14, NO_SEARCH},
    };
    struct Form {
        const char* what;
        int end, numEnds;
    };
    const Form forms[] = {
        {"first extra end, number of ends kept", 10, 10},  {"first extra end, number of ends grown", 10, 11},
        {"second extra end, number of ends kept", 11, 10}, {"second extra end, number of ends grown", 11, 12},
        {"extra end of a one-end game, kept", 1, 1},       {"extra end of a one-end game, grown", 1, 2},
    };
    for (const Form& form : forms) {
        for (const ExtraEndCase& c : cases) {
            EXPECT_EQ(thinkingBudgetMs(c.timeLeftMs, c.shot, form.end, form.numEnds), c.budgetMs)
                << form.what << ", shot " << c.shot << ", " << c.timeLeftMs << " ms";
        }
    }
}

TEST(PlayerBudget, NoBudgetComesWithinTheReplyReserveOfTheClock) {
    // A reply arrives some time after its budget; the reserve is at least 150 ms.
    constexpr int64_t LEAST_RESERVE_MS = 150;
    const int64_t clocks[] = {0, 1, 100, 150, 151, 400, 500, 501, 1000, 2400, 2401, 5200, 8000, 60000};
    const int ends[][2] = {{0, 1}, {0, 2}, {9, 10}, {10, 10}, {10, 11}, {11, 10}, {12, 13}, {3, 1}};
    for (int64_t clock : clocks)
        for (const auto& e : ends)
            for (int shot = 0; shot < 16; ++shot) {
                const std::optional<uint64_t> budget = thinkingBudgetMs(clock, shot, e[0], e[1]);
                if (budget) {
                    EXPECT_LE(static_cast<int64_t>(*budget) + LEAST_RESERVE_MS, clock)
                        << "shot " << shot << ", end " << e[0] << " of " << e[1] << ", " << clock << " ms";
                }
            }
}

// Plays out one player's clock over a game of one end and `extraEnds` extra
// ends: every searched reply comes `searchedOverheadMs` after its budget,
// every reply without a search takes `unsearchedMs`. True when each reply
// came within the clock left.
bool clockLasts(int64_t clockMs, bool keepNumEnds, int extraEnds, int64_t searchedOverheadMs, int64_t unsearchedMs) {
    for (int end = 0; end <= extraEnds; ++end) {
        const int numEnds = keepNumEnds ? 1 : end + 1;
        for (int shot = 1; shot < 16; shot += 2) {
            const std::optional<uint64_t> budget = thinkingBudgetMs(clockMs, shot, end, numEnds);
            const int64_t reply = budget ? static_cast<int64_t>(*budget) + searchedOverheadMs : unsearchedMs;
            if (reply > clockMs) return false;
            clockMs -= reply;
        }
    }
    return true;
}

TEST(PlayerBudget, AShortClockLastsThroughTheExtraEnds) {
    struct Case {
        int extraEnds;
        int64_t searchedOverheadMs, unsearchedMs;
    };
    // Each extra end is planned as the last, so what is left after it is
    // the reply reserve less the last reply's overhead: with the loaded
    // machine's worst (319 ms past the budget) that pays for two more ends
    // of unsearched replies, with a reply 450 ms late for one.
    const Case cases[] = {{1, 450, 5}, {1, 20, 15}, {2, 319, 5}};
    for (const Case& c : cases)
        for (int64_t clock : {400, 1000, 2400, 8000, 30000})
            for (bool keep : {true, false})
                EXPECT_TRUE(clockLasts(clock, keep, c.extraEnds, c.searchedOverheadMs, c.unsearchedMs))
                    << clock << " ms, number of ends " << (keep ? "kept" : "grown") << ", " << c.extraEnds
                    << " extra ends, replies " << c.searchedOverheadMs << " ms past their budgets";
}

TEST(PlayerBudget, OwnShotsCountIncludesThisOne) {
    struct Case {
        int shot, end, numEnds;
        int64_t shots;
    };
    const Case cases[] = {
        {14, 9, 10, 1}, {15, 9, 10, 1},  {0, 9, 10, 8},   {1, 9, 10, 8},  {0, 0, 10, 80}, {0, 10, 10, 8},
        {0, 10, 11, 8}, {13, 10, 10, 2}, {13, 10, 11, 2}, {6, 11, 10, 5}, {99, 9, 10, 1}, {-5, 9, 10, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownShotsLeft(c.shot, c.end, c.numEnds), c.shots)
            << "shot " << c.shot << ", end " << c.end << " of " << c.numEnds;
    // Mixed doubles: deliveries 0 to 9 are shots 6 to 15, five a side an end.
    const Case mixed[] = {{6, 0, 8, 40}, {7, 7, 8, 5}, {15, 7, 8, 1}, {14, 6, 8, 6}, {0, 7, 8, 5}, {9, 8, 8, 4}};
    for (const Case& c : mixed)
        EXPECT_EQ(ownShotsLeft(c.shot, c.end, c.numEnds, mixedDoublesRules()), c.shots)
            << "mixed doubles: shot " << c.shot << ", end " << c.end << " of " << c.numEnds;
}

}  // namespace
}  // namespace Pebblon::Brumo
