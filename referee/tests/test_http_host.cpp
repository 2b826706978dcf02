// The runner's HTTP server as a client meets it: the servers' 401 texts, the
// slot rules, the event stream's framing (a ping at once and after silence,
// the replay of the current end, two states back to back at an end's last
// stone, the replay again on reconnection), 409 out of turn, and the clock
// charged from the stored state to the shot's arrival, with the timer the
// servers lack.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "referee/game/game_loop.h"
#include "referee/protocol/http/http_seats.h"
#include "referee/protocol/http/http_host.h"
#include "http_test_host.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using namespace HttpTest;

TEST(HttpHost, RefusesWithTheServersWordsAndStatuses) {
    Host h;
    const auto match = h.host.addMatch({});
    httplib::Client c = h.client();
    const std::string path = registerPath(match->id(), "team0");
    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
        const char* detail;
    };
    const std::vector<Case> cases{
        {"no header", {}, 401, "Not authenticated"},
        {"unknown user", auth({"mallory", "x"}), 401, "Invalid username"},
        {"wrong password", auth({"alice", "bob-secret"}), 401, "Invalid password"},
        {"not Basic", {{"Authorization", "Bearer abc"}}, 401, "Not authenticated"},
    };
    for (const Case& k : cases) {
        const auto r = c.Post(path.c_str(), k.headers, TEAM_BODY, "application/json");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what;
        EXPECT_EQ(detailOf(r), k.detail) << k.what;
    }
    // The stream and the shots ask for the same proof.
    EXPECT_EQ(detailOf(c.Get(("/matches/" + match->id() + "/stream").c_str())), "Not authenticated");
    const auto noShot = c.Post(("/shots?match_id=" + match->id()).c_str(), "{}", "application/json");
    EXPECT_EQ(noShot->status, 401);

    // A body that fails the schema: 422 with a list of validation items.
    const auto bad = c.Post(("/shots?match_id=" + match->id()).c_str(), auth(ALICE),
                            R"({"translational_velocity": 2.0, "shot_angle": 1.5})", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422);
    EXPECT_TRUE(detailOf(bad).is_array());
    // A rule that does not fit the mode is refused with 400; an unknown simulator with 404.
    Json body = {{"game_mode", "mixed_doubles"},
                 {"applied_rule", "modified_fgz_rule"},
                 {"simulator", {{"simulator_name", "fcv1"}}},
                 {"time_limit", 219},
                 {"extra_end_time_limit", 21.9},
                 {"standard_end_count", 8},
                 {"positioned_stones_pattern", 0},
                 {"tournament", {{"tournament_name", "t"}}},
                 {"match_name", "m"}};
    body["applied_rule"] = "fgz_rule";
    const auto misfit = c.Post("/matches", auth(ALICE), body.dump(), "application/json");
    EXPECT_EQ(misfit->status, 400);
    EXPECT_EQ(detailOf(misfit), "applied_rule fgz_rule does not fit game_mode mixed_doubles.");
    body["game_mode"] = "standard";
    body["applied_rule"] = "fgz_rule";
    body["simulator"]["simulator_name"] = "other";
    EXPECT_EQ(detailOf(c.Post("/matches", auth(ALICE), body.dump(), "application/json")), "Simulator not found.");
    body["simulator"]["simulator_name"] = "fcv1";
    body["positioned_stones_pattern"] = 6;
    EXPECT_EQ(detailOf(c.Post("/matches", auth(ALICE), body.dump(), "application/json")),
              "positioned_stones_pattern must be between 0 and 5.");
    EXPECT_EQ(detailOf(c.Get("/matches/nope/viewer")), "Match not found.");
}

TEST(HttpHost, GivesSlotsAsPreferencesAndKeepsACallersSlot) {
    Host h;
    const auto match = h.host.addMatch({});
    httplib::Client c = h.client();
    const auto slot = [&](const Account& a, const char* team, const std::string& id) {
        const auto r = c.Post(registerPath(id, team).c_str(), auth(a), TEAM_BODY, "application/json");
        return r->status == 200 ? Json::parse(r->body).get<std::string>() : detailOf(r).get<std::string>();
    };
    EXPECT_EQ(slot(ALICE, "team0", match->id()), "team0");
    EXPECT_EQ(slot(BOB, "team0", match->id()), "team1");    // taken: the free one
    EXPECT_EQ(slot(ALICE, "team1", match->id()), "team0");  // already in: its own slot back
    EXPECT_EQ(slot(CAROL, "team1", match->id()), "Invalid match data");
    EXPECT_EQ(slot(CAROL, "team0", "no-such-match"), "Invalid match data");
    // The stream is for the accounts registered in the match.
    EXPECT_EQ(detailOf(c.Get(("/matches/" + match->id() + "/stream").c_str(), auth(CAROL))), "Invalid match data");
}

// A state whose fields the test can tell apart.
Json state(int end, int delivered, std::optional<int> next) {
    return {{"end_number", end}, {"total_shot_number", delivered}, {"next_shot_team", next ? Json(*next) : Json()}};
}
std::string event(const char* name, const Json& s) {
    return std::string("event: ") + name + "\ndata: " + s.dump() + "\n\n";
}

TEST(HttpHost, StreamsPingsThenTheReplayThenEachStateOnce) {
    Host h;
    const auto match = h.host.addMatch({});
    match->storeState(state(0, 0, 0), 0, 0, false);
    httplib::Client c = h.client();
    ASSERT_EQ(c.Post(registerPath(match->id(), "team0").c_str(), auth(ALICE), TEAM_BODY, "application/json")->status,
              200);
    const std::string streamPath = "/matches/" + match->id() + "/stream";
    auto alice = std::make_unique<StreamReader>(h.host.port(), streamPath, auth(ALICE));
    // A ping at once, and after every silence; nothing else until both teams are in.
    ASSERT_TRUE(alice->waitFor(": ping\n\n", 3));
    EXPECT_EQ(alice->text().find("event:"), std::string::npos);
    ASSERT_EQ(c.Post(registerPath(match->id(), "team1").c_str(), auth(BOB), TEAM_BODY, "application/json")->status,
              200);
    EXPECT_FALSE(match->started());  // bob's stream is not open yet
    StreamReader bob(h.host.port(), streamPath, auth(BOB));
    const std::string opening = event("latest_state_update", state(0, 0, 0));
    ASSERT_TRUE(alice->waitFor(opening));
    ASSERT_TRUE(bob.waitFor(opening));

    // 409 out of turn, and nothing is stored for it.
    const auto early =
        c.Post(("/shots?match_id=" + match->id()).c_str(), auth(BOB),
               R"({"translational_velocity": 2.4, "angular_velocity": 1.57, "shot_angle": 1.6})", "application/json");
    EXPECT_EQ(early->status, 409);
    EXPECT_EQ(detailOf(early), "Not your turn.");

    // An end's last stone: its final state and the next end's opening, back to back.
    for (int k = 1; k < STONES_PER_END; ++k) match->storeState(state(0, k, k % 2), 0, k % 2, false);
    match->storeState(state(0, 16, std::nullopt), 0, std::nullopt, false);
    match->storeState(state(1, 0, 1), 1, 1, false);
    const std::string ended = event("latest_state_update", state(0, 16, std::nullopt));
    const std::string nextOpening = event("latest_state_update", state(1, 0, 1));
    ASSERT_TRUE(bob.waitFor(nextOpening));
    const std::string seen = bob.text();
    ASSERT_NE(seen.find(ended), std::string::npos);
    EXPECT_EQ(seen.find(ended) + ended.size(), seen.find(nextOpening));
    // Each state once.
    EXPECT_EQ(seen.find(ended), seen.rfind(ended));

    // Reconnecting: the current end's states again, the history as state_update.
    match->storeState(state(1, 1, 0), 1, 0, false);
    alice.reset();
    StreamReader again(h.host.port(), streamPath, auth(ALICE));
    ASSERT_TRUE(again.waitFor(event("latest_state_update", state(1, 1, 0))));
    const std::string replay = again.text();
    EXPECT_NE(replay.find(event("state_update", state(1, 0, 1))), std::string::npos);
    EXPECT_EQ(replay.find("\"end_number\":0"), std::string::npos);  // not the ends before

    // The runner's test hook ends every player stream; the spectator's stays.
    StreamReader viewer(h.host.port(), "/matches/" + match->id() + "/viewer", {});
    ASSERT_TRUE(viewer.waitFor(event("latest_state_update", state(1, 1, 0))));
    match->dropStreams();
    EXPECT_TRUE(again.waitForEnd());
    EXPECT_TRUE(bob.waitForEnd());
    match->storeState(state(1, 2, 1), 1, 1, false);
    EXPECT_TRUE(viewer.waitFor(event("latest_state_update", state(1, 2, 1))));
    // Opened again, a stream stays open and gets its replay.
    StreamReader reopened(h.host.port(), streamPath, auth(ALICE));
    StreamReader bobAgain(h.host.port(), streamPath, auth(BOB));
    EXPECT_TRUE(reopened.waitFor(event("latest_state_update", state(1, 2, 1))));
    EXPECT_TRUE(reopened.waitFor(": ping\n\n", 3));
}

// A hosted game with alice as team0 (posting over HTTP) and a built-in team1.
struct HostedGameFixture {
    explicit HostedGameFixture(double timeLimit) {
        MatchTerms terms;
        terms.timeLimit = timeLimit;
        terms.ends = 1;
        match = h.host.addMatch(terms);
        match->reserve(0, ALICE.user);
        settings.ends = 1;
        settings.profile = {PhysicsModel::Fcv1, RuleSet::Fgz};
        settings.protocol = Protocol::Http;
        settings.recordPaths = false;
        settings.thinkingTimeMs = static_cast<int64_t>(timeLimit * 1000.0);
        settings.readyTimeoutMs = 10000;
        HttpRefusal ignored;
        match->registerTeam(BOB.user, 1, TeamConfig{"B", true, {}}, &ignored);
        match->streamOpened(1);
    }
    // Plays the game with alice's side as given and a built-in team1.
    void play(const HostedSide& alice = {}) {
        HttpSeats seats(*match, {alice, HostedSide{"builtin:draw", nullptr}}, {"alice", "bob"});
        record = playSeatedGame(seats, settings, 7);
    }
    void join() {
        httplib::Client c = h.client();
        ASSERT_EQ(
            c.Post(registerPath(match->id(), "team0").c_str(), auth(ALICE), TEAM_BODY, "application/json")->status,
            200);
        stream = std::make_unique<StreamReader>(h.host.port(), "/matches/" + match->id() + "/stream", auth(ALICE));
    }
    Host h;
    std::shared_ptr<HostedMatch> match;
    GameSettings settings;
    GameRecord record;
    std::unique_ptr<StreamReader> stream;
};

TEST(HttpHost, ChargesTheShotFromTheStoredStateToItsArrival) {
    HostedGameFixture f(100.0);
    std::thread loop([&] { f.play(); });
    f.join();
    ASSERT_TRUE(f.stream->waitFor("latest_state_update"));
    constexpr auto THINKING = 300ms;
    std::this_thread::sleep_for(THINKING);
    httplib::Client c = f.h.client();
    const auto shot = c.Post(("/shots?match_id=" + f.match->id()).c_str(), auth(ALICE),
                             R"({"translational_velocity": 2.4, "angular_velocity": 1.5707963, "shot_angle": 1.62})",
                             "application/json");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->status, 200);
    EXPECT_EQ(shot->body, "null");
    // The reply comes after the state is stored: the latest state is the shot's.
    const Json after = Json::parse(c.Get(("/matches/" + f.match->id() + "/latest-state").c_str())->body);
    EXPECT_EQ(after["total_shot_number"], 1);
    const double charged = 100.0 - after["first_team_remaining_time"].get<double>();
    EXPECT_GE(charged, std::chrono::duration<double>(THINKING).count());
    EXPECT_EQ(after["second_team_remaining_time"], 100.0);
    // The spin comes back in the physics' sense, clamped: clockwise on the wire, negative here.
    EXPECT_LT(after["last_move"]["angular_velocity"].get<double>(), 0.0);
    EXPECT_NEAR(std::abs(after["last_move"]["angular_velocity"].get<double>()), 1.5707963, 1e-6);
    f.match->close();
    loop.join();
    ASSERT_FALSE(f.record.shots.empty());
    EXPECT_GE(f.record.shots[0].thinkMs, 300.0);
}

TEST(HttpHost, ASideThatDoesNotShootInTimeLosesAndTheStateSaysSo) {
    HostedGameFixture f(0.4);
    std::thread loop([&] { f.play(); });
    f.join();
    loop.join();
    EXPECT_EQ(f.record.termination, Termination::Time);
    EXPECT_EQ(f.record.failedSide, 0);
    EXPECT_EQ(f.record.winner, 1);
    const Json last = Json::parse(f.h.client().Get(("/matches/" + f.match->id() + "/latest-state").c_str())->body);
    EXPECT_EQ(last["winner_team"], "team1");
    EXPECT_TRUE(last["next_shot_team"].is_null());
    EXPECT_TRUE(f.stream->waitFor("\"winner_team\":\"team1\""));
    // A shot after the game: the servers' 409.
    const auto late = f.h.client().Post(("/shots?match_id=" + f.match->id()).c_str(), auth(ALICE),
                                        R"({"translational_velocity": 2.4, "angular_velocity": 1, "shot_angle": 1.6})",
                                        "application/json");
    EXPECT_EQ(detailOf(late), "Match already finished.");
}

TEST(HttpHost, ASideThatNeverJoinsLoses) {
    HostedGameFixture f(100.0);
    f.settings.readyTimeoutMs = 300;
    f.play();
    EXPECT_EQ(f.record.termination, Termination::Time);
    EXPECT_EQ(f.record.failedSide, 0);
    EXPECT_TRUE(f.record.shots.empty());
}

// A port asked for is the host's alone: a second host on it is refused, even
// though the library would share it (SO_REUSEPORT) by default; once the first
// stops, the same port binds again, as each game of a match binds it anew.
TEST(HttpHost, APinnedPortIsRefusedWhileTakenAndBindsAgainOnceFree) {
    Host first;
    const int port = first.host.port();
    HttpHostSettings pinned;
    pinned.port = port;
    {
        HttpHost second(pinned);
        std::string problem;
        EXPECT_FALSE(second.start(&problem)) << "a second host shares port " << port;
        EXPECT_NE(problem.find("taken"), std::string::npos) << problem;
    }
    first.host.stop();
    HttpHost again(pinned);
    std::string problem;
    ASSERT_TRUE(again.start(&problem)) << problem;
    EXPECT_EQ(again.port(), port);
    EXPECT_EQ(again.url(), "http://127.0.0.1:" + std::to_string(port));
}

// The live pages beside the API: /watch follows the runner's own latest match
// (a client's match does not take it over), /watch/{id} shows one match.
TEST(HttpHost, ServesTheLivePagesAndTheMatchTheyFollow) {
    Host h;
    httplib::Client c = h.client();
    const auto none = c.Get("/current-match");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    const auto first = h.host.addMatch({});
    const auto second = h.host.addMatch({});
    const Json made = {{"game_mode", "standard"},
                       {"applied_rule", "fgz_rule"},
                       {"simulator", {{"simulator_name", "fcv1"}}},
                       {"time_limit", 219},
                       {"extra_end_time_limit", 21.9},
                       {"standard_end_count", 2},
                       {"tournament", {{"tournament_name", "t"}}},
                       {"match_name", "m"}};
    const auto byClient = c.Post("/matches", auth(ALICE), made.dump(), "application/json");
    ASSERT_TRUE(byClient);
    ASSERT_EQ(byClient->status, 200);
    EXPECT_NE(Json::parse(byClient->body).get<std::string>(), second->id());
    const auto current = c.Get("/current-match");
    ASSERT_TRUE(current);
    EXPECT_EQ(Json::parse(current->body).at("match_id"), second->id());

    const auto following = c.Get("/watch");
    ASSERT_TRUE(following);
    EXPECT_EQ(following->status, 200);
    EXPECT_EQ(following->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(following->body.find(R"("match":null)"), std::string::npos);
    const auto one = c.Get(("/watch/" + first->id()).c_str());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->status, 200);
    EXPECT_NE(one->body.find(R"("match":")" + first->id() + "\""), std::string::npos);
    EXPECT_EQ(detailOf(c.Get("/watch/no-such-match")), "Match not found.");
}

}  // namespace
}  // namespace Pebblon::Referee
