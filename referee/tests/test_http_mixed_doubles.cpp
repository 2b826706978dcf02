// Mixed doubles on the runner's HTTP server as a client meets it: the end's
// state awaiting the setup (no turn, the settings, six stones a team), the
// end-setup call with each of the servers' refusals, the set-up state (eight
// stones a team, the placed stones first, the power play noted, nothing
// charged), and the state that ends the game.
#include <gtest/gtest.h>

#include "http_test_host.h"
#include "referee/game/game_loop.h"
#include "referee/protocol/http/http_seats.h"

namespace Pebblon::Referee {
namespace {

using namespace HttpTest;

constexpr double TIME_LIMIT = 100.0;  // s
// Fast and wide (to +x): leaves by the side line before the house.
const char* const OUT_BY_THE_SIDE = R"({"translational_velocity": 3.9, "angular_velocity": 1.0, "shot_angle": 1.49})";

// Alice (posting over HTTP) is team1, who chooses the first end's setup; team0 is a built-in.
struct MixedDoublesFixture {
    MixedDoublesFixture() {
        MatchTerms terms;
        terms.mode = GameMode::MixedDoubles;
        terms.rule = RuleSet::ModifiedFgz;
        terms.positionedStonesPattern = 2;
        terms.timeLimit = TIME_LIMIT;
        terms.ends = 1;
        match = h.host.addMatch(terms);
        match->reserve(1, ALICE.user);
        settings.ends = 1;
        settings.extraEndsCap = 0;
        settings.profile = {PhysicsModel::Fcv1, RuleSet::ModifiedFgz, GameMode::MixedDoubles, 2};
        settings.protocol = Protocol::Http;
        settings.recordPaths = false;
        settings.thinkingTimeMs = static_cast<int64_t>(TIME_LIMIT * 1000.0);
        settings.readyTimeoutMs = 10000;
        HttpRefusal ignored;
        match->registerTeam(BOB.user, 0, TeamConfig{"B", true, {}}, &ignored);
        match->streamOpened(0);
        loop = std::thread([this] {
            HttpSeats seats(*match, {HostedSide{"builtin:draw", nullptr}, HostedSide{}}, {"bob", "alice"});
            record = playSeatedGame(seats, settings, 7);
        });
    }
    ~MixedDoublesFixture() {
        match->close();
        if (loop.joinable()) loop.join();
    }
    httplib::Result setup(const Account& who, const std::string& request, const std::string& id = "") {
        const std::string path = "/matches/" + (id.empty() ? match->id() : id) + "/end-setup?request=" + request;
        return h.client().Post(path.c_str(), auth(who), "", "application/json");
    }
    Json latest() { return Json::parse(h.client().Get(("/matches/" + match->id() + "/latest-state").c_str())->body); }

    Host h;
    std::shared_ptr<HostedMatch> match;
    GameSettings settings;
    GameRecord record;
    std::thread loop;
};

// Positions come in single precision, as the servers write them.
constexpr double SINGLE_PRECISION_AT_THE_HOUSE = 4e-6;  // m
void expectStone(const Json& stone, double x, double y) {
    EXPECT_NEAR(stone["x"].get<double>(), x, SINGLE_PRECISION_AT_THE_HOUSE);
    EXPECT_NEAR(stone["y"].get<double>(), y, SINGLE_PRECISION_AT_THE_HOUSE);
}

TEST(HttpMixedDoubles, AnEndWaitsForItsSetupAndTheChooserMakesIt) {
    MixedDoublesFixture f;
    httplib::Client c = f.h.client();
    ASSERT_EQ(c.Post(registerPath(f.match->id(), "team1").c_str(), auth(ALICE), TEAM_BODY, "application/json")->status,
              200);
    StreamReader stream(f.h.host.port(), "/matches/" + f.match->id() + "/stream", auth(ALICE));
    ASSERT_TRUE(stream.waitFor("latest_state_update"));

    // The end's opening: nobody to move, the settings, six empty places a team.
    const Json opening = f.latest();
    EXPECT_TRUE(opening["next_shot_team"].is_null());
    EXPECT_TRUE(opening["total_shot_number"].is_null());
    EXPECT_TRUE(opening["team_shot_number"].is_null());
    EXPECT_EQ(opening["mixed_doubles_settings"], Json({{"end_setup_team", "team1"},
                                                       {"positioned_stones_pattern", 2},
                                                       {"power_play_end", {{"team0", nullptr}, {"team1", nullptr}}}}));
    for (const char* team : {"team0", "team1"}) {
        ASSERT_EQ(opening["stone_coordinate"]["data"][team].size(), 6u) << team;
        for (const Json& stone : opening["stone_coordinate"]["data"][team]) expectStone(stone, 0.0, 0.0);
    }
    const Json description = Json::parse(c.Get(("/matches/" + f.match->id()).c_str())->body);
    EXPECT_EQ(description["game_mode"], "mixed_doubles");
    EXPECT_EQ(description["applied_rule"], 2);
    EXPECT_EQ(description["mixed_doubles_settings"], opening["mixed_doubles_settings"]);

    // Refusals, in the servers' words.
    const auto early =
        c.Post(("/shots?match_id=" + f.match->id()).c_str(), auth(ALICE), OUT_BY_THE_SIDE, "application/json");
    EXPECT_EQ(early->status, 409);
    EXPECT_EQ(detailOf(early), "End setup required.");
    EXPECT_EQ(f.setup(ALICE, "center_house", "no-such-match")->status, 404);
    EXPECT_EQ(detailOf(f.setup(ALICE, "center_house", "no-such-match")), "Match not found.");
    EXPECT_EQ(f.setup(ALICE, "power_play")->status, 422);
    const auto notYours = f.setup(BOB, "center_guard");
    EXPECT_EQ(notYours->status, 409);
    EXPECT_EQ(detailOf(notYours), "Not your turn to setup positioned stones.");
    EXPECT_EQ(f.setup(CAROL, "center_guard")->status, 401);

    // Alice calls the power play to the left: she has the hammer and the house stone.
    const auto made = f.setup(ALICE, "pp_left");
    ASSERT_EQ(made->status, 200);
    EXPECT_EQ(made->body, "null");
    const Json setUp = f.latest();  // stored before the reply
    EXPECT_EQ(setUp["next_shot_team"], "team0");
    EXPECT_EQ(setUp["total_shot_number"], 0);
    EXPECT_EQ(setUp["team_shot_number"], 0);
    EXPECT_EQ(setUp["mixed_doubles_settings"]["power_play_end"], Json({{"team0", nullptr}, {"team1", 0}}));
    const Json& stones = setUp["stone_coordinate"]["data"];
    ASSERT_EQ(stones["team0"].size(), 8u);
    ASSERT_EQ(stones["team1"].size(), 8u);
    expectStone(stones["team0"][0], -1.073, 34.435);  // team0 throws first: the guard
    expectStone(stones["team1"][0], -1.219, 38.260);  // the hammer: the house stone
    for (size_t k = 1; k < 8; ++k) {
        expectStone(stones["team0"][k], 0.0, 0.0);
        expectStone(stones["team1"][k], 0.0, 0.0);
    }
    // Choosing is not charged.
    EXPECT_EQ(setUp["second_team_remaining_time"], TIME_LIMIT);
    EXPECT_EQ(detailOf(f.setup(ALICE, "center_house")), "End already started.");

    // Alice throws her five stones away when it is her turn; the built-in throws its five.
    for (int shot = 0; shot < 5; ++shot) {
        ASSERT_TRUE(stream.waitFor("\"next_shot_team\":\"team1\"", shot + 1)) << shot;
        const auto posted =
            c.Post(("/shots?match_id=" + f.match->id()).c_str(), auth(ALICE), OUT_BY_THE_SIDE, "application/json");
        ASSERT_EQ(posted->status, 200) << shot << " " << posted->body;
        const Json after = f.latest();
        EXPECT_EQ(after["total_shot_number"], 2 * shot + 2);
        if (shot < 4) { ASSERT_EQ(after["stone_coordinate"]["data"]["team1"].size(), 6u); }
    }
    ASSERT_TRUE(stream.waitFor("\"winner_team\":"));
    f.loop.join();
    EXPECT_EQ(f.record.termination, Termination::Normal) << f.record.problem;
    ASSERT_EQ(f.record.shots.size(), static_cast<size_t>(MIXED_DOUBLES_DELIVERIES));
    ASSERT_EQ(f.record.ends.size(), 1u);
    ASSERT_TRUE(f.record.ends[0].setup);
    EXPECT_EQ(f.record.ends[0].setup->played, EndSetup::PowerPlayLeft);
    const Json last = f.latest();
    EXPECT_EQ(last["total_shot_number"], MIXED_DOUBLES_DELIVERIES);
    EXPECT_TRUE(last["next_shot_team"].is_null());
    EXPECT_EQ(detailOf(f.setup(ALICE, "center_house")), "Match already finished.");
}

TEST(HttpMixedDoubles, EndSetupIsOnlyForMixedDoubles) {
    Host h;
    const auto match = h.host.addMatch({});
    const auto r = h.client().Post(("/matches/" + match->id() + "/end-setup?request=center_guard").c_str(), auth(ALICE),
                                   "", "application/json");
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(detailOf(r), "end-setup is only for mixed_doubles.");
}

}  // namespace
}  // namespace Pebblon::Referee
