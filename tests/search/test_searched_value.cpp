// What the engine's search finds a position worth, on the raw scale set-ups
// are compared on: a last stone that cannot lose is worth nearly the whole
// game to the side throwing it, one facing a house full of the other side's
// stones nearly nothing; and the valuation leaves no search behind.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "search/player.h"
#include "search/search_engine.h"
#include "tests/search/player_test_support.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo {
namespace {

using PlayerTest::buildTablesOnce;
using PlayerTest::fieldAt;
using PlayerTest::putStone;

// Raw end reward of a certain win and of a certain loss for the side to throw.
constexpr double CERTAIN_WIN = 128.0;
constexpr double CLOSE_TO_CERTAIN = 30.0;

TEST(SearchedValue, TheLastStoneOfATiedLastEndIsWorthTheGameOrNothing) {
    buildTablesOnce();
    seedThreadTools(testSearch().thread_tools, 777);
    SearchSettings settings;
    settings.noiseSeedBase = 5;
    settings.playoutLimit = 4000;
    MoveDecision decision(
        testSearch(), [] { return 0; }, settings);
    std::ostringstream log;
    SearchEngine engine(testSearch(), decision, log);

    // Shot 15 of the last end, level: the hammer throws.
    ClientField won = fieldAt(15, 9, 0, 0);
    putStone(won.stone, 1, 0.0, 0.0);  // the hammer's own stone on the tee, nothing else
    const std::optional<double> winning = engine.searchedValue(readDecisionInput(won), 60000);

    ClientField lost = fieldAt(15, 9, 0, 0);
    const double ring[7][2] = {{0.0, 0.1}, {0.35, 0.0},   {-0.35, 0.05}, {0.0, -0.4},
                               {0.3, 0.4}, {-0.3, -0.35}, {0.0, 0.55}};
    for (int k = 0; k < 7; ++k) putStone(lost.stone, 2 * k, ring[k][0], ring[k][1]);
    const std::optional<double> losing = engine.searchedValue(readDecisionInput(lost), 60000);

    ASSERT_TRUE(winning && losing);
    EXPECT_GT(*winning, CERTAIN_WIN - CLOSE_TO_CERTAIN);
    EXPECT_LT(*losing, -CERTAIN_WIN + CLOSE_TO_CERTAIN);
    EXPECT_EQ(testTables().moveTableUsed(), 0u) << "a valuation leaves no search knowledge behind";
}

TEST(SearchedValue, APositionTheStrategyAnswersAtOnceIsSearchedAllTheSame) {
    buildTablesOnce();
    seedThreadTools(testSearch().thread_tools, 778);
    SearchSettings settings;
    settings.playoutLimit = 2000;
    MoveDecision decision(
        testSearch(), [] { return 0; }, settings);
    std::ostringstream log;
    SearchEngine engine(testSearch(), decision, log);
    // Last end, the side throwing first four points up on an empty sheet:
    // its plan proposes one throw-away, played without a search.
    const ClientField f = fieldAt(0, 9, 4, 0);
    EXPECT_TRUE(engine.searchedValue(readDecisionInput(f), 60000));
    // The match's own decisions are as before.
    MoveXY shot{};
    EXPECT_EQ(decision.decide(readDecisionInput(f), &shot), 1);
    EXPECT_FALSE(decision.settings().fixedBudgetMs);
    decision.finishSearch();
}

}  // namespace
}  // namespace Pebblon::Brumo
