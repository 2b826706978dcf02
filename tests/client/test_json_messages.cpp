// The JSON servers' messages read into the player's terms and its shots
// written back: frames, colours, score, clock and the game's profile.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/json/json_replies.h"
#include "client/json/json_setup.h"
#include "client/json/json_state.h"
#include "physics/fcv1/fcv1_frame.h"
#include "search/player_budget.h"
#include "tests/client/fake_json_server.h"

namespace Pebblon {
namespace {

using Testing::isReadyMessage;
using Testing::updateMessage;

TEST(JsonMessages, StonesArriveInTheModelsFrameUnderTheBoardsColours) {
    // Their frame: origin at the hack, the tee at y 38.405. The team without
    // the hammer throws the even shots: it is colour 0, its i-th stone in
    // slot 2i; the hammer team's i-th stone is in slot 2i + 1.
    struct Case {
        const char* hammer;
        const char* team;
        int index;
        double x, y;    // their frame
        int slot;       // the decision's slot
        double mx, my;  // model frame
    } cases[] = {
        {"team1", "team0", 0, 0.0, 38.405, 0, 0.0, 0.0},      {"team1", "team0", 3, 1.0, 32.0, 6, 1.0, -6.405},
        {"team1", "team1", 2, -2.0, 40.0, 5, -2.0, 1.595},    {"team0", "team1", 0, 0.5, 37.0, 0, 0.5, -1.405},
        {"team0", "team0", 7, -0.25, 39.5, 15, -0.25, 1.095},
    };
    for (const Case& c : cases) {
        Json update = updateMessage(0, 15, c.hammer, "team0", 100.0, 100.0);
        update["state"]["stones"][c.team][c.index] = {{"position", {{"x", c.x}, {"y", c.y}}}, {"angle", 0.0}};
        const Brumo::DecisionInput in = decisionInputOf(readUpdate(update).state, 0, 10);
        for (int k = 0; k < RECEIVED_STONES; ++k) EXPECT_EQ(in.stone.present[k], k == c.slot) << c.team << " " << k;
        EXPECT_NEAR(in.stone.at[c.slot].x, c.mx, 1e-12) << c.team << " stone " << c.index;
        EXPECT_NEAR(in.stone.at[c.slot].y, c.my, 1e-12) << c.team << " stone " << c.index;
    }
}

TEST(JsonMessages, ShotsLeaveInTheirFrameWithTheSpinAsTheirRotation) {
    // The model's spin 0 curls to +x, as their "cw" does; its speeds are
    // 12.3 times theirs.
    struct Case {
        fMoveXY<double> model;
        double vx, vy;
        const char* rotation;
    } cases[] = {
        {{0.0, 29.52, FCV1_CW_SPIN}, 0.0, 2.4, "cw"},
        {{-1.23, 24.6, FCV1_CCW_SPIN}, -0.1, 2.0, "ccw"},
        {{0.615, 36.9, FCV1_CCW_SPIN}, 0.05, 3.0, "ccw"},
    };
    for (const Case& c : cases) {
        const Json message = Json::parse(moveMessage(c.model));
        EXPECT_EQ(message["cmd"], "move");
        EXPECT_EQ(message["move"]["type"], "shot");
        EXPECT_NEAR(message["move"]["velocity"]["x"].get<double>(), c.vx, 1e-12);
        EXPECT_NEAR(message["move"]["velocity"]["y"].get<double>(), c.vy, 1e-12);
        EXPECT_EQ(message["move"]["rotation"], c.rotation);
        // Their shot read back is the model's shot again.
        const fMoveXY<double> back = fcv1ShotToModel(c.vx, c.vy, std::string(c.rotation) == "ccw");
        EXPECT_NEAR(back.vx, c.model.vx, 1e-12);
        EXPECT_NEAR(back.vy, c.model.vy, 1e-12);
        EXPECT_EQ(back.spin, c.model.spin);
    }
}

TEST(JsonMessages, TheHeaderCountsScoresHammerEndsAndWholeMilliseconds) {
    Json update = updateMessage(3, 6, "team0", "team1", 150.25, 88.0009);
    update["state"]["scores"] = {{"team0", {1, 0, 2, nullptr, nullptr}}, {"team1", {0, 0, 0, nullptr, nullptr}}};
    const ServerState state = readUpdate(update).state;
    const Brumo::DecisionInput in = decisionInputOf(state, 1, 5);
    EXPECT_EQ(in.shot, 6);
    EXPECT_EQ(in.end, 3);
    EXPECT_EQ(in.numEnds, 5);
    EXPECT_EQ(in.scoreBalance, 3);  // team0's lead, nulls counting nothing
    EXPECT_EQ(in.hammer0, 1);
    EXPECT_EQ(in.timeLeftMs, 88000);  // team1's clock, never rounded up
    EXPECT_EQ(decisionInputOf(state, 0, 5).timeLeftMs, 150250);
}

TEST(JsonMessages, TheClockIsOneBudgetForTheRegularEndsAndAFreshOneEachExtraEnd) {
    // Ten regular ends at 219 s: at the first shot the 80 shots of the game
    // share what the reserves leave, (219000 - 2000 - 400 * 80) / 80.
    const auto budgetAt = [](int end, int shot, const char* hammer, double secondsLeft) {
        const Json update = updateMessage(end, shot, hammer, "team0", secondsLeft, secondsLeft);
        const Brumo::DecisionInput in = decisionInputOf(readUpdate(update).state, 0, 10);
        return Brumo::thinkingBudgetMs(in.timeLeftMs, in.shot, in.end, in.numEnds);
    };
    EXPECT_EQ(budgetAt(0, 0, "team1", 219.0), std::optional<uint64_t>(2312));
    // The regular clock nearly spent: the last end's last stones scrape by.
    EXPECT_EQ(budgetAt(9, 14, "team1", 0.6), std::optional<uint64_t>(100));
    // The first extra end resets the clock to 21.9 s for its own 8 shots
    // only: (21899 - 2000 - 400 * 8) / 8, the time read down to the ms.
    EXPECT_EQ(budgetAt(10, 0, "team1", 21.9), std::optional<uint64_t>(2087));
    EXPECT_EQ(budgetAt(11, 1, "team0", 21.9), std::optional<uint64_t>(2087));
}

TEST(JsonMessages, NoClockBuysMoreThanTheCeilingAndALongerClockNeverLess) {
    // The first shot of a ten-end game, from a generous clock to absurd ones:
    // these servers have no "unlimited" clock, so no clock may fall back to
    // a short default either.
    const auto budgetFor = [](double secondsLeft) {
        const Json update = updateMessage(0, 0, "team1", "team0", secondsLeft, secondsLeft);
        const Brumo::DecisionInput in = decisionInputOf(readUpdate(update).state, 0, 10);
        return Brumo::thinkingBudgetMs(in.timeLeftMs, in.shot, in.end, in.numEnds);
    };
    uint64_t before = 0;
    for (double seconds = 219.0; seconds < 1e13; seconds *= 1.7) {
        const std::optional<uint64_t> budget = budgetFor(seconds);
        ASSERT_TRUE(budget.has_value()) << seconds << " s";
        EXPECT_LE(*budget, Brumo::MOVE_BUDGET_CEILING_MS) << seconds << " s";
        EXPECT_GE(*budget, before) << seconds << " s";
        before = *budget;
    }
    for (const double seconds : {1e6, 2147483.647, 2.2e6, 1e300})
        EXPECT_EQ(budgetFor(seconds), std::optional<uint64_t>(Brumo::MOVE_BUDGET_CEILING_MS)) << seconds << " s";
}

TEST(JsonMessages, TheProfileFollowsTheRulesAndTheModelAskedFor) {
    struct Case {
        bool fiveRock;
        std::optional<MotionModel> forced;
        int protectedStones;
        MotionModel model;
    } cases[] = {
        {true, std::nullopt, 5, MotionModel::Fcv1},
        {false, std::nullopt, 4, MotionModel::Fcv1},
        {true, MotionModel::Classic, 5, MotionModel::Classic},
    };
    for (const Case& c : cases) {
        const ServerGameSetup setup = readGameSetup(isReadyMessage("team1", 8, c.fiveRock), c.forced);
        EXPECT_EQ(setup.team, 1);
        EXPECT_EQ(setup.maxEnd, 8);
        EXPECT_EQ(setup.profile.rules.protectedStones, c.protectedStones);
        EXPECT_EQ(setup.profile.rules.stonesPerEnd, 16);
        EXPECT_EQ(setup.profile.model, c.model);
        EXPECT_DOUBLE_EQ(setup.extraEndThinkingTimeS[1], 21.9);
        EXPECT_TRUE(setup.throwers[0][0].noisy);
        EXPECT_DOUBLE_EQ(setup.throwers[0][0].stddevAngle, 0.0018);
        EXPECT_FALSE(setup.throwers[1][3].noisy);
    }
}

}  // namespace
}  // namespace Pebblon
