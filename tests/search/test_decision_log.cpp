/*
 * Pins the exact text that writeDecisionLog produces for a report. A table pairs each report with
 * its expected text, and one loop writes the report into a fresh string stream and compares the
 * two. The plan line comes before the two search lines, and an empty optional leaves its part out,
 * so a default report yields an empty string.
 */
#include "search/decision_log.h"

#include <gtest/gtest.h>

#include <sstream>

#include "strategy/killer_move.h"

namespace Pebblon {
namespace {

using Brumo::DecisionReport;

DecisionReport planned(int plan) {
    DecisionReport r;
    r.endPlan = plan;
    return r;
}

// With the default plan no plan line is written; Plan::NONE differs, since it still prints "plan:
// 0 ".
DecisionReport searched(int kind, uint32_t playouts, std::optional<int> plan = std::nullopt) {
    DecisionReport r;
    r.endPlan = plan;
    r.searched = DecisionReport::Search{kind, playouts, 0.0};
    return r;
}

TEST(DecisionLog, LinesAsThePlayerHasAlwaysWrittenThem) {
    struct Case {
        const char* what;
        DecisionReport report;
        const char* text;
    };
    const Case cases[] = {
        {"played at once late in the end: nothing", DecisionReport{}, ""},
        {"a plan", planned(Plan::BLANK), "plan: 9 BLANK\n"},
        {"no plan", planned(Plan::NONE), "plan: 0 \n"},
        {"a number that is no plan: no name, no read past the names", planned(42), "plan: 42 \n"},
        {"a searched grid cell", searched(Kind::PASS, 1234), "best_type:0 PASS\nMCP : 1234 playouts were done.\n"},
        {"plan, then the search", searched(Kind::FREEZE_OPS2_R, 4000, Plan::STEAL_CON),
         "plan: 4 STEAL_CON\nbest_type:26 FREEZE_OPS2_R\nMCP : 4000 playouts were done.\n"},
        {"a number that is no kind", searched(KILLER_KIND_COUNT, 7), "best_type:89 \nMCP : 7 playouts were done.\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        writeDecisionLog(out, c.report);
        EXPECT_EQ(out.str(), c.text) << c.what;
    }
}

}  // namespace
}  // namespace Pebblon
