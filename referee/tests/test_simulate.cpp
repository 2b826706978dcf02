// `simulate`: shots in the servers' JSON shape, round trips of full and
// sparse positions, the foul, the end of an end and of a game, refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "referee/physics/aiming.h"
#include "referee/protocol/json/server_game_flow.h"
#include "referee/cli/simulate_command.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr int TEN_ENDS = 10;

ServerState startOfGame() {
    ServerState s;
    s.scores[0].assign(TEN_ENDS, std::nullopt);
    s.scores[1].assign(TEN_ENDS, std::nullopt);
    s.thinkingTimeRemaining = {219.0, 219.0};
    return s;
}

Json line(const ServerState& state, const ServerShot& shot, bool noise = false) {
    return {{"state", serverStateJson(state)}, {"move", serverMoveJson({false, shot})}, {"noise", noise}};
}

// Runs lines through `simulate` and returns its output lines and exit status.
std::pair<std::vector<Json>, int> simulate(const std::vector<std::string>& lines,
                                           PhysicsModel physics = PhysicsModel::Fcv1) {
    std::stringstream in, out;
    for (const std::string& l : lines) in << l << "\n";
    SimulateSettings settings;
    settings.profile = {physics, RuleSet::FiveRock};
    const int status = runSimulate(settings, in, out);
    std::vector<Json> results;
    for (std::string l; std::getline(out, l);) results.push_back(Json::parse(l));
    return {results, status};
}

TEST(Simulate, SixteenStonesEndTheEndAndTheGame) {
    // The last stone of the last regular end, 15 stones at rest, the score 3-3.
    ServerState s = startOfGame();
    for (int end = 0; end < TEN_ENDS; ++end) s.scores[0][end] = s.scores[1][end] = 0;
    s.scores[0][0] = s.scores[1][1] = 3;
    s.end = TEN_ENDS - 1;
    s.shot = 15;
    s.hammer = 1;
    for (int k = 0; k < 15; ++k) s.stones[k] = {recordFromServer({-2.0 + 0.27 * k, k % 2 == 0 ? 36.0 : 39.6}), true};
    s.stones[14] = {recordFromServer({0.0, SERVER_TEE_Y + 0.2}), true};  // team0 nearest the tee
    // Hammer thrown short of the hog line: removed, nothing else moves.
    const auto [results, status] = simulate({line(s, {0.0, 1.5, true}).dump()});
    ASSERT_EQ(status, 0);
    const std::optional<ServerState> after = [&] {
        std::string problem;
        return serverStateFromJson(results.at(0).at("state"), &problem);
    }();
    ASSERT_TRUE(after);
    // The end was scored: team0 wins it 1-0 and with it the game; no stone moved meanwhile.
    ASSERT_TRUE(after->result);
    EXPECT_EQ(after->result->winner, 0);
    EXPECT_EQ(after->result->reason, "score");
    EXPECT_EQ(after->scores[0][TEN_ENDS - 1], 1);
    EXPECT_EQ(after->scores[1][TEN_ENDS - 1], 0);
    EXPECT_EQ(results[0]["free_guard_zone_foul"], false);

    // Sixteen stones as the servers write them read back to the same JSON, every number exactly.
    ServerState full = s;
    full.stones[15] = {recordFromServer({0.9, 37.9}), true};
    std::string problem;
    const Json written = serverStateJson(full);
    const std::optional<ServerState> read = serverStateFromJson(written, &problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(serverStateJson(*read), written);
}

TEST(Simulate, SparsePositionsRoundTripAndTheThrownStoneAppears) {
    ServerState s = startOfGame();
    s.shot = 6;
    s.stones[1] = {recordFromServer({1.2, 34.0}), true};
    s.stones[4] = {recordFromServer({-0.4, 39.0}), true};  // slots 0, 2, 3 and 5 left play earlier
    const ServerShot draw =
        serverShotFromRecord(drawTo(recordFromServer({0.8, 37.5}), 1, serverPhysics(PhysicsModel::Fcv1)));
    const auto [results, status] = simulate({line(s, draw).dump()});
    ASSERT_EQ(status, 0);
    const Json& stones = results.at(0)["state"]["stones"];
    const Json expectedIn = serverStateJson(s)["stones"];
    // Team 0 (no hammer) threw slot 6: its fourth stone; everything else as it was, nulls included.
    for (const char* team : {"team0", "team1"})
        for (int i = 0; i < 8; ++i) {
            if (std::string(team) == "team0" && i == 3) continue;
            EXPECT_EQ(stones[team][i], expectedIn[team][i]) << team << " " << i;
        }
    ASSERT_FALSE(stones["team0"][3].is_null());
    EXPECT_NEAR(stones["team0"][3]["position"]["x"].get<double>(), 0.8, 0.01);
    EXPECT_NEAR(stones["team0"][3]["position"]["y"].get<double>(), 37.5, 0.01);
    EXPECT_EQ(results[0]["state"]["shot"], 7);
}

TEST(Simulate, TheFiveRockFoulRestoresAndReportsIt) {
    ServerState s = startOfGame();
    s.shot = 4;
    const Point guard{0.0, 34.5};
    s.stones[1] = {recordFromServer(guard), true};  // team1's guard
    s.stones[0] = {recordFromServer({0.6, 38.0}), true};
    const ServerShot hit =
        serverShotFromRecord(passThrough(recordFromServer(guard), 3.8, 0, serverPhysics(PhysicsModel::Fcv1)));
    const auto [results, status] = simulate({line(s, hit).dump()});
    ASSERT_EQ(status, 0);
    EXPECT_EQ(results.at(0)["free_guard_zone_foul"], true);
    const Json stones = results[0]["state"]["stones"];
    EXPECT_EQ(stones, serverStateJson(s)["stones"]) << "all back where they were, the thrown stone out";
    // The same shot a move later in the end is no foul, and the guard is gone.
    ServerState later = s;
    later.shot = 6;
    const auto [free, freeStatus] = simulate({line(later, hit).dump()});
    EXPECT_EQ(free.at(0)["free_guard_zone_foul"], false);
    EXPECT_TRUE(free[0]["state"]["stones"]["team1"][0].is_null());
}

TEST(Simulate, RefusesBadLinesAndGoesOn) {
    const std::string good = line(startOfGame(), {0.0, 2.4, true}).dump();
    Json finished = line(startOfGame(), {0.0, 2.4, true});
    finished["state"]["game_result"] = {{"winner", "team0"}, {"reason", "score"}};
    Json badRotation = line(startOfGame(), {0.0, 2.4, true});
    badRotation["move"]["rotation"] = "left";
    Json shortList = line(startOfGame(), {0.0, 2.4, true});
    shortList["state"]["stones"]["team1"].erase(0);
    const auto [results, status] =
        simulate({"not json", finished.dump(), badRotation.dump(), shortList.dump(), good}, PhysicsModel::Classic);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(results.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(results[i].contains("error")) << i;
    EXPECT_TRUE(results[4].contains("state"));
}

}  // namespace
}  // namespace Pebblon::Referee
