// Mixed doubles on the HTTP servers: its states read and handed to the
// engine as the last ten shots of an end, the stones each set-up places,
// the set-up chosen from what the engine's search finds each worth (the
// power play kept for where it gains most), and whole ends against a
// scripted server.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/http/end_setup_choice.h"
#include "client/http/http_session.h"
#include "client/http/http_state.h"
#include "physics/fcv1/fcv1_frame.h"
#include "tests/client/http_scripted_server.h"
#include "tests/client/loop_harness.h"

namespace Pebblon::Http {
namespace {

constexpr const char* MIXED_DOUBLES_MATCH = R"({"applied_rule": "modified_fgz_rule", "game_mode": "mixed_doubles"})";

Json xy(double x, double y) { return {{"x", x}, {"y", y}}; }

// A mixed-doubles state of an eight-end game: `stones` per team lists the
// placed stone and the deliveries, padded with stones out of play to `listed`.
Json mixedState(int end, Json totalShot, Json next, Json setupTeam, std::vector<Json> team0 = {},
                std::vector<Json> team1 = {}, std::size_t listed = 6) {
    Json state = stateJson(true, end, totalShot, next);
    Json score = Json::array();
    for (int e = 0; e < 9; ++e) score.push_back(e < end ? Json(0) : Json(nullptr));
    state["score"] = {{"team0", score}, {"team1", score}};
    for (auto [name, stones] : {std::pair{"team0", team0}, std::pair{"team1", team1}}) {
        while (stones.size() < listed) stones.push_back(xy(0.0, 0.0));
        state["stone_coordinate"]["data"][name] = stones;
    }
    state["mixed_doubles_settings"] = {{"end_setup_team", setupTeam},
                                       {"positioned_stones_pattern", 2},
                                       {"power_play_end", {{"team0", nullptr}, {"team1", nullptr}}}};
    return state;
}

TEST(HttpMixedDoubles, ReadsTheEndAndHandsItToTheEngineAsTheLastTenShots) {
    const Json data = mixedState(3, 3, "team1", "team0", {xy(0.0, 34.435), xy(0.3, 38.2)}, {xy(0.0, 38.87)});
    const HttpState s = readHttpState(data);
    ASSERT_TRUE(s.mixedDoubles);
    EXPECT_EQ(s.mixedDoubles->setupTeam, 0);
    EXPECT_EQ(s.mixedDoubles->pattern, 2);
    EXPECT_EQ(s.endCount, 8);
    const ServerState server = asServerState(s);
    // Delivery 3 is shot 9: odd, so team1, whose turn it is, throws last.
    EXPECT_EQ(server.shot, MIXED_DOUBLES_FIRST_SHOT + 3);
    EXPECT_EQ(server.hammer, 1);
    const Brumo::DecisionInput in = decisionInputOf(server, 1, s.endCount);
    // Placed stones at the engine's index 2 (slots 4 and 5), team0's first delivery at index 3.
    ASSERT_TRUE(in.stone.present[4] && in.stone.present[5] && in.stone.present[6]);
    EXPECT_NEAR(in.stone.at[4].y, 34.435 - FCV1_TEE_Y, 1e-12);
    EXPECT_NEAR(in.stone.at[5].y, 38.87 - FCV1_TEE_Y, 1e-12);
    EXPECT_NEAR(in.stone.at[6].x, fcv1ToModel(0.3, 38.2).x, 1e-12);
    int present = 0;
    for (const bool p : in.stone.present) present += p ? 1 : 0;
    EXPECT_EQ(present, 3);

    // Right after a set-up the servers list eight stones a team, the last two out of play.
    EXPECT_NO_THROW(readHttpState(mixedState(0, 0, "team0", "team1", {xy(0.0, 35.35)}, {xy(0.0, 38.87)}, 8)));
    struct Spoiled {
        const char* what;
        Json data;
    };
    Json seventh = mixedState(0, 2, "team0", "team1", {}, {}, 8);
    seventh["stone_coordinate"]["data"]["team0"][6] = xy(0.2, 37.0);
    const std::vector<Spoiled> spoiled = {
        {"a seventh stone of a team", seventh},
        {"an eleventh delivery", mixedState(0, 11, nullptr, "team1")},
        {"a turn after the tenth delivery", mixedState(0, 10, "team0", "team1")},
        {"a pattern the servers do not have",
         [] {
             Json d = mixedState(0, 0, "team0", "team1");
             d["mixed_doubles_settings"]["positioned_stones_pattern"] = 6;
             return d;
         }()},
    };
    for (const Spoiled& c : spoiled) EXPECT_THROW(readHttpState(c.data), ProtocolError) << c.what;
}

TEST(HttpMixedDoubles, EachSetUpPlacesTheServersStonesForTheRightSide) {
    struct Case {
        int pattern;
        EndSetup setup;
        double guardX, guardY, houseX, houseY;  // m, the servers' frame
    };
    const Case cases[] = {
        {0, EndSetup::CenterGuard, 0.0, 35.350, 0.0, 38.870},
        {5, EndSetup::CenterHouse, 0.0, 33.230, 0.0, 38.870},
        {2, EndSetup::PowerPlayLeft, -1.073, 34.435, -1.219, 38.260},
        {4, EndSetup::PowerPlayRight, 1.053, 33.520, 1.219, 38.260},
    };
    for (const Case& c : cases) {
        const PlacedStones p = placedStones(c.pattern, c.setup);
        EXPECT_EQ(p.guard.x, c.guardX) << c.pattern;
        EXPECT_EQ(p.guard.y, c.guardY) << c.pattern;
        EXPECT_EQ(p.house.x, c.houseX) << c.pattern;
        EXPECT_EQ(p.house.y, c.houseY) << c.pattern;
    }
    // team0 chooses: under center_guard it throws first (colour 0, even
    // slots) with the guard; otherwise team1 does, and team0 holds the hammer
    // and the house stone.
    const HttpState before = readHttpState(mixedState(1, nullptr, nullptr, "team0"));
    for (const EndSetup setup : END_SETUPS) {
        const Brumo::DecisionInput in = inputAfterSetup(before, 0, setup);
        const PlacedStones p = placedStones(2, setup);
        EXPECT_EQ(in.shot, MIXED_DOUBLES_FIRST_SHOT);
        EXPECT_EQ(in.end, 1);
        EXPECT_EQ(in.hammer0, setup == EndSetup::CenterGuard ? 0 : 1) << wireName(setup);
        ASSERT_TRUE(in.stone.present[4] && in.stone.present[5]) << wireName(setup);
        EXPECT_NEAR(in.stone.at[4].x, fcv1ToModel(p.guard.x, p.guard.y).x, 1e-12) << wireName(setup);
        EXPECT_NEAR(in.stone.at[4].y, fcv1ToModel(p.guard.x, p.guard.y).y, 1e-12) << wireName(setup);
        EXPECT_NEAR(in.stone.at[5].y, fcv1ToModel(p.house.x, p.house.y).y, 1e-12) << wireName(setup);
    }
}

// What each set-up is worth to us (team0), as a search would report it:
// for the side throwing first.
struct Worth {
    std::optional<double> guard, house, powerPlay;
};

std::optional<double> moverValue(const Worth& w, const Brumo::DecisionInput& in) {
    const bool weThrowFirst = in.hammer0 == 0;
    const bool powerPlay = in.stone.at[4].x != 0.0;
    const std::optional<double> ours = weThrowFirst ? w.guard : powerPlay ? w.powerPlay : w.house;
    if (!ours) return std::nullopt;
    return weThrowFirst ? *ours : -*ours;
}

TEST(HttpMixedDoubles, ChoosesTheSetUpWorthMostAndKeepsThePowerPlayForWhereItGainsMost) {
    struct Case {
        const char* what;
        int end;
        std::optional<int> ourPowerPlayEnd;
        Worth worth;
        EndSetup expected;
        std::size_t searches;
    };
    const std::vector<Case> cases = {
        {"the guard worth more", 0, {}, {10.0, 5.0, 30.0}, EndSetup::CenterGuard, 4},
        {"a power play that gains clearly", 0, {}, {10.0, 5.0, 40.0}, EndSetup::PowerPlayLeft, 4},
        {"a small gain in the last regular end", 7, {}, {10.0, 5.0, 12.0}, EndSetup::PowerPlayLeft, 4},
        {"a small gain before it is kept", 6, {}, {10.0, 5.0, 12.0}, EndSetup::CenterGuard, 4},
        {"the power play spent", 7, 3, {1.0, 5.0, 90.0}, EndSetup::CenterHouse, 2},
        {"an extra end", 8, {}, {1.0, 5.0, 90.0}, EndSetup::CenterHouse, 2},
        {"nothing searched", 0, {}, {{}, {}, {}}, EndSetup::CenterHouse, 4},
    };
    for (const Case& c : cases) {
        Json data = mixedState(c.end, nullptr, nullptr, "team0");
        if (c.ourPowerPlayEnd) data["mixed_doubles_settings"]["power_play_end"]["team0"] = *c.ourPowerPlayEnd;
        const HttpState state = readHttpState(data);
        Testing::EngineRecorder engine;
        engine.valueOf = [&](const Brumo::DecisionInput& in) { return moverValue(c.worth, in); };
        std::ostringstream log;
        EXPECT_EQ(chooseEndSetup(engine, state, 0, log), c.expected) << c.what << ": " << log.str();
        EXPECT_EQ(engine.valued.size(), c.searches) << c.what;
        EXPECT_NE(log.str().find(std::string("calling ") + std::string(wireName(c.expected))), std::string::npos)
            << log.str();
    }
}

TEST(HttpMixedDoubles, CallsTheSetUpOnceWhenItIsOursAndPlaysTheEndsShots) {
    ScriptedServer server;
    server.matchReply.body = MIXED_DOUBLES_MATCH;
    server.configReply.body = "\"team0\"";
    const StreamResult dropped{StreamEnd::Dropped, 0, "x"};
    const Json ours = mixedState(0, nullptr, nullptr, "team0");
    Json over = mixedState(8, 10, nullptr, nullptr);
    over["winner_team"] = "team0";
    // Ours to set up (sent twice, as after a reopening), then our first delivery; the next
    // end is team1's to set up; then the result.
    server.openings.push_back(
        {{event(ours), event(ours), event(mixedState(0, 0, "team0", "team0", {xy(0.0, 35.35)}, {xy(0.0, 38.87)}, 8)),
          event(mixedState(1, nullptr, nullptr, "team1")),
          event(mixedState(1, 1, "team0", "team1", {}, {xy(0.0, 35.35)})), event(over)},
         dropped});
    Testing::EngineRecorder engine;
    engine.valueOf = [](const Brumo::DecisionInput& in) { return std::optional<double>(in.hammer0 == 0 ? 3.0 : 1.0); };
    std::ostringstream log;
    ASSERT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 0) << log.str();
    EXPECT_EQ(engine.game.profile.rules.firstShot, MIXED_DOUBLES_FIRST_SHOT);
    EXPECT_EQ(engine.game.profile.rules.protection, ProtectionRule::EveryStone);
    // Worth 3 to us throwing first against -1 with the hammer: the guard.
    const std::vector<std::string> expected = {
        "/store-team-config?match_id=m&expected_match_team_name=team0",
        "/matches/m/end-setup?request=center_guard",
        "/shots?match_id=m",
        "/shots?match_id=m",
    };
    EXPECT_EQ(server.posts, expected) << log.str();
    ASSERT_EQ(engine.inputsAtGo.size(), 2u);
    EXPECT_EQ(engine.inputsAtGo[0].shot, MIXED_DOUBLES_FIRST_SHOT);
    EXPECT_EQ(engine.inputsAtGo[1].shot, MIXED_DOUBLES_FIRST_SHOT + 1);
    EXPECT_EQ(engine.valued.size(), 4u) << "one set-up chosen, each of its four set-ups searched once";

    // A set-up the server refuses is a fault, unless our view was stale.
    for (const auto& [reply, status] : {std::pair{HttpReply{409, R"({"detail":"End already started."})", {}, {}}, 0},
                                        std::pair{HttpReply{400, R"({"detail":"bad request"})", {}, {}}, 1}}) {
        ScriptedServer refusing;
        refusing.matchReply.body = MIXED_DOUBLES_MATCH;
        refusing.configReply.body = "\"team0\"";
        refusing.setupReply = reply;
        refusing.openings.push_back({{event(ours), event(over)}, dropped});
        Testing::EngineRecorder quiet;
        std::ostringstream refusedLog;
        EXPECT_EQ(playHttpMatch(refusing, quiet, JoinOptions{"m"}, refusedLog), status) << refusedLog.str();
        if (status != 0) {
            EXPECT_NE(refusedLog.str().find("the server refused our end set-up: HTTP 400"), std::string::npos)
                << refusedLog.str();
        }
    }
}

}  // namespace
}  // namespace Pebblon::Http
