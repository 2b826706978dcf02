// The JSON protocol end to end: a tiny engine (tests/fakes/json_engine.py)
// connects over TCP and plays whole games through the referee; the records
// and the replay page come out; every fault loses the game for its side with
// the reason recorded; extra ends reset the clock.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "referee/protocol/json/json_check.h"
#include "referee/match/match.h"
#include "referee/rules/start_position.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The options are appended as plain text after a space, so a caller writes them just as on a
// command line, such as "--fault late".
std::string engine(const std::string& options = "") {
    return std::string("python3 ") + REFEREE_FAKES_DIR + "/json_engine.py " + options;
}

// Expects one JSON value on each line. A missing file gives an empty vector, so callers assert the
// size before indexing; a broken line makes the parse throw, which fails the test.
std::vector<Json> records(const fs::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

std::vector<Json> received(const fs::path& log) { return records(log); }

// Every test works in a directory named after the process id. Tests run in one process share that
// name, so it is emptied on both sides of each test to keep one test's records from the next.
class JsonProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("referee-json-" + std::to_string(::getpid()));
        // Clears what a run that never reached TearDown may have left under the same process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One game of one end, the engine as A (team0) against the built-in draw.
    MatchSettings oneEnd(const std::string& specA, const std::string& out) const {
        // Callers change the returned copy for their own case. With one regular end and no extra
        // ends, the game stops after sixteen shots whatever the score.
        MatchSettings s;
        s.specA = specA;
        s.specB = "builtin:draw";
        s.games = 1;
        s.seed = 22;
        s.outDir = (dir_ / out).string();
        s.game.ends = 1;
        s.game.extraEndsCap = 0;
        s.game.protocol = Protocol::Json;
        s.game.profile = {PhysicsModel::Fcv1, RuleSet::FiveRock};
        s.game.thinkingTimeMs = 20000;
        s.game.timeMarginMs = 0;
        return s;
    }

    // Each match writes to its own subdirectory, named by the second argument of oneEnd.
    fs::path dir_;
};

TEST_F(JsonProtocol, ATinyEngineOverTcpPlaysAWholeGame) {
    const fs::path log = dir_ / "engine.log";
    MatchSettings s = oneEnd(engine("--log " + log.string()), "game");
    s.htmlFile = (dir_ / "page.html").string();
    s.game.trajectory = true;
    // Overrides the shared 20000 ms for side A alone, so the handshake below must show 25.0 s for
    // team0 and 20.0 s for team1.
    s.timeMsA = 25000;  // time odds: A's own clock
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), EXIT_MATCH_FINISHED) << out.str();

    const std::vector<Json> games = records(dir_ / "game" / "games.jsonl");
    ASSERT_EQ(games.size(), 1u);
    const Json& r = games[0];
    EXPECT_EQ(r["termination"]["reason"], "normal");
    EXPECT_EQ(r["settings"]["protocol"], "json");
    EXPECT_EQ(r["settings"]["physics"], "fcv1");
    EXPECT_EQ(r["settings"]["rules"], "five-rock");
    EXPECT_EQ(r["shots"].size(), 16u);
    EXPECT_EQ(r["ends"].size(), 1u);
    EXPECT_TRUE(fs::exists(s.htmlFile));

    // What the engine was told: the handshake, an update before every shot
    // and a final one with the result, then game_over.
    std::vector<std::string> cmds;
    std::vector<Json> lines = received(log);
    for (const Json& m : lines) cmds.push_back(m["cmd"]);
    // An ASSERT, since the checks below index into both ends of the log and would read past a
    // short one.
    ASSERT_GE(cmds.size(), 21u);
    // The ready check's dc comes first, then the game's.
    EXPECT_EQ(std::vector<std::string>(cmds.begin(), cmds.begin() + 4),
              (std::vector<std::string>{"dc", "dc", "is_ready", "new_game"}));
    // One update before each of the 16 shots plus the closing one makes 17.
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "update"), 17);
    EXPECT_EQ(cmds.back(), "game_over");
    const Json& isReady = lines[2];
    EXPECT_EQ(isReady["team"], "team0");
    EXPECT_EQ(isReady["game"]["simulator"]["type"], "fcv1");
    EXPECT_EQ(isReady["game"]["setting"]["five_rock_rule"], true);
    EXPECT_EQ(isReady["game"]["players"]["team1"].size(), 4u);
    // Settings are in milliseconds but the wire carries seconds: 25000 becomes 25.0.
    EXPECT_EQ(isReady["game"]["setting"]["thinking_time"], (Json{{"team0", 25.0}, {"team1", 20.0}}));
    // Four handshake messages fill indexes 0 to 3, so index 4 is the first update: no shot has
    // been played and the clock is still full.
    const Json& first = lines[4];
    EXPECT_TRUE(first["last_move"].is_null());
    EXPECT_EQ(first["next_team"], "team0");
    EXPECT_EQ(first["state"]["thinking_time_remaining"]["team0"], 25.0);
    // The update after the first shot, the earliest that can carry a last move. The trajectory is
    // in it because the settings above ask for one.
    const Json& second = lines[5];
    EXPECT_TRUE(second["last_move"].contains("actual_move"));
    EXPECT_TRUE(second["last_move"].contains("trajectory"));
    // Only the presence of team0's first stone is compared, not its position: null on the wire
    // must go with null in the record.
    EXPECT_EQ(second["state"]["stones"]["team0"][0].is_null(), r["shots"][0]["after"][0].is_null());
    // The last message is game_over, so the closing update is the one before it.
    const Json& final = lines[lines.size() - 2];
    EXPECT_TRUE(final["next_team"].is_null());
    EXPECT_EQ(final["state"]["game_result"]["reason"], "score");
    // The clock was charged: the engine's time went down, and the record says by how much.
    EXPECT_LT(final["state"]["thinking_time_remaining"]["team0"].get<double>(), 25.0);
    EXPECT_GT(r["time_used_ms"][0].get<double>(), 0.0);
}

TEST_F(JsonProtocol, EachFaultLosesTheGameForItsSide) {
    struct Case {
        const char* fault;
        const char* reason;
        const char* detail;  // part of the recorded reason
    } cases[] = {
        {"garbage", "illegal", "not a JSON object"},
        {"unknown-cmd", "illegal", "\"hello\""},
        {"out-of-turn", "illegal", "out of turn"},
        {"disconnect", "disconnect", ""},
        {"crash", "crash", "status 3"},
        {"bad-order", "illegal", "player order"},
        {"late", "time", ""},
        {"concede", "concede", ""},
    };
    // Each fault plays a match of its own in a directory named after it, so each games.jsonl must
    // hold exactly one game.
    for (const Case& c : cases) {
        MatchSettings s = oneEnd(engine(std::string("--fault ") + c.fault), c.fault);
        s.game.thinkingTimeMs = 400;  // the late engine sleeps past it
        // Team0 throws first, so the engine has to sit on side B to have an opponent's turn to
        // speak in.
        if (std::string(c.fault) == "out-of-turn") s.specA = "builtin:draw", s.specB = engine("--fault out-of-turn");
        std::ostringstream out, err;
        // A game lost by a fault still counts as a finished match: the fault shows in the record,
        // not in the exit status.
        ASSERT_EQ(runMatch(s, out, err), EXIT_MATCH_FINISHED) << c.fault << ": " << err.str();
        const std::vector<Json> games = records(dir_ / c.fault / "games.jsonl");
        ASSERT_EQ(games.size(), 1u) << c.fault;
        const Json& t = games[0]["termination"];
        // Sides are numbered 0 for A and 1 for B, so the winner is 1 minus the faulty side: a
        // crash by side 0 gives winner 1.
        const int engineSide = std::string(c.fault) == "out-of-turn" ? 1 : 0;
        EXPECT_EQ(t["reason"], c.reason) << c.fault;
        EXPECT_EQ(t["side"], engineSide) << c.fault;
        EXPECT_EQ(games[0]["winner_side"], 1 - engineSide) << c.fault;
        EXPECT_NE(t["detail"].get<std::string>().find(c.detail), std::string::npos) << c.fault << ": " << t["detail"];
    }
}

TEST_F(JsonProtocol, ExtraEndsStartOnTheirOwnClockUntilOneIsScored) {
    // Both teams throw every stone through the back line: every end is blank.
    const fs::path log = dir_ / "blank.log";
    // Only side A logs, so the file holds the messages of one engine and each update is counted
    // once.
    MatchSettings s = oneEnd(engine("--shot blank --log " + log.string()), "extra");
    s.specB = engine("--shot blank");
    s.game.extraEndsCap = 2;
    s.game.thinkingTimeMs = 20000;
    s.game.extraEndTimeMs = 5000;
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), EXIT_MATCH_FINISHED) << out.str();
    const std::vector<Json> games = records(dir_ / "extra" / "games.jsonl");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]["ends"].size(), 3u) << "one regular end and two extra ends";
    // No side has won: -1 stands for a draw.
    EXPECT_EQ(games[0]["winner_side"], -1);
    // The first update of each extra end shows both clocks at the extra-end budget.
    int extraEndsSeen = 0;
    for (const Json& m : received(log)) {
        // An extra end opens with shot 0 and a last move left from the end before. The game's very
        // first update also has shot 0, but its last move is null, so it is skipped.
        if (m["cmd"] != "update" || m["state"]["shot"] != 0 || !m["last_move"].is_object()) continue;
        // Ends count from 0, so with one regular end the extra ends are 1 and 2. An update that
        // already carries the result opens no end and is left out.
        if (m["state"]["end"].get<int>() < 1 || !m["state"]["game_result"].is_null()) continue;
        ++extraEndsSeen;
        EXPECT_EQ(m["state"]["thinking_time_remaining"]["team0"], 5.0);
        EXPECT_EQ(m["state"]["thinking_time_remaining"]["team1"], 5.0);
    }
    EXPECT_EQ(extraEndsSeen, 2);
    // Kept in a variable because the reference below points into it; a reference into the returned
    // temporary would dangle.
    const std::vector<Json> all = received(log);
    const Json& final = all[all.size() - 2]["state"];
    EXPECT_EQ(final["game_result"]["reason"], "draw");
    EXPECT_TRUE(final["game_result"]["winner"].is_null());
    EXPECT_EQ(final["extra_end_score"], (Json{{"team0", 0}, {"team1", 0}}));
}

TEST_F(JsonProtocol, EveryExtraEndIsPlayedWhenAskedTiedOrNot) {
    // Soaks use it to put every game through the extra end's clock.
    MatchSettings s = oneEnd("builtin:greedy", "always");
    // Without this a decided game would stop after the regular end; with a cap of 1 exactly two
    // ends are expected.
    s.game.alwaysExtraEnds = true;
    s.game.extraEndsCap = 1;
    s.game.extraEndTimeMs = 20000;
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), EXIT_MATCH_FINISHED) << out.str();
    const std::vector<Json> games = records(dir_ / "always" / "games.jsonl");
    ASSERT_EQ(games.size(), 1u);
    // Checked before any end is read: a game cut short holds fewer ends.
    ASSERT_EQ(games[0].at("termination").at("reason"), "normal") << games[0].dump();
    ASSERT_EQ(games[0].at("ends").size(), 2u) << "one regular end and the extra end";
    // If the regular end were blank, the extra end would be played anyway and the test would prove
    // nothing about the setting.
    ASSERT_NE(games[0]["ends"].at(0).at("score"), 0) << "the regular end must decide the game on its own";
    int total0 = 0;
    for (const Json& e : games[0]["ends"]) total0 += e["score"].get<int>();
    // Scores are signed, positive for side 0 and negative for side 1: ends of 2 and -1 add up to
    // 1, so side 0 wins.
    EXPECT_EQ(games[0]["winner_side"], total0 > 0 ? 0 : total0 < 0 ? 1 : -1) << "the total decides";
}

TEST_F(JsonProtocol, StartPositionsShardsAndResumeAsForTheTextProtocol) {
    // Built-ins on both sides (no network), from the fifth stone of an end with a guard and a stone in the house.
    std::string problem;
    // Four slots are listed, so four stones count as thrown, including the null one, which is out
    // of play.
    const auto starts = parseStartPositions(
        R"([{"name": "guard up", "end": 0, "stones": [[2.4, 8.0], [2.2, 4.6], null, [2.9, 5.5]]}])", 1, &problem);
    ASSERT_TRUE(starts) << problem;
    // Shard 0 means the whole match, passed on as shard 1 of 1; 1 and 2 mean that shard of two.
    auto settings = [&](const std::string& out, int shard) {
        MatchSettings s = oneEnd("builtin:draw", out);
        s.games = 0;
        s.pairs = 2;
        s.starts = *starts;
        s.shardIndex = shard;
        s.shardCount = shard == 0 ? 1 : 2;
        if (shard == 0) s.shardIndex = 1;
        return s;
    };
    std::ostringstream out;
    ASSERT_EQ(runMatch(settings("whole", 0), out), EXIT_MATCH_FINISHED);
    ASSERT_EQ(runMatch(settings("shards", 1), out), EXIT_MATCH_FINISHED);
    ASSERT_EQ(runMatch(settings("shards", 2), out), EXIT_MATCH_FINISHED);
    // Keyed by game number, which runs across the whole match, so games from the two shard files
    // line up with the unsharded ones. Two pairs make four games.
    std::map<int, Json> whole, sharded;
    for (const Json& r : records(dir_ / "whole" / "games.jsonl")) whole[r["game"]] = r;
    for (const char* f : {"games-shard-1-of-2.jsonl", "games-shard-2-of-2.jsonl"})
        for (const Json& r : records(dir_ / "shards" / f)) sharded[r["game"]] = r;
    ASSERT_EQ(whole.size(), 4u);
    ASSERT_EQ(sharded.size(), 4u);
    for (const auto& [game, r] : whole) {
        // A game must come out the same whichever shard plays it. A number absent from the shards
        // would give a null here and fail the comparison.
        EXPECT_EQ(r["ends"], sharded[game]["ends"]) << game;
        EXPECT_EQ(r["start"]["name"], "guard up");
        // Shots count from 0, so the fifth is number 4, and it falls to side 0 again.
        EXPECT_EQ(r["shots"][0]["shot"], 4) << "play goes on from the fifth stone";
        EXPECT_EQ(r["shots"][0]["side"], 0);
    }
    // Resumed, the complete match plays nothing more; as another game it is refused.
    MatchSettings resumed = settings("whole", 0);
    // The same settings and directory as the first run, so its four games are found there as two
    // complete pairs.
    resumed.existingRecords = ExistingRecords::Resume;
    std::ostringstream again;
    ASSERT_EQ(runMatch(resumed, again), EXIT_MATCH_FINISHED);
    EXPECT_NE(again.str().find("Resuming: 2 complete pair(s)"), std::string::npos) << again.str();
    EXPECT_EQ(again.str().find("Started game"), std::string::npos);
    // One changed setting is enough for a refusal, and the message must name the game already on
    // record.
    resumed.game.profile.physics = PhysicsModel::Classic;
    std::ostringstream refusedOut, refusedErr;
    EXPECT_EQ(runMatch(resumed, refusedOut, refusedErr), EXIT_USAGE);
    EXPECT_NE(refusedErr.str().find("json fcv1 five-rock"), std::string::npos) << refusedErr.str();
}

TEST(JsonCheck, WalksAnEngineThroughEveryStepAndStopsAtAFault) {
    struct Case {
        const char* options;
        int status;
        int passes;
        const char* failed;  // the step that fails, if any
    } cases[] = {
        {"", 0, 8, nullptr},
        {"--fault out-of-turn", 1, 3, "FAIL silent while the other team moves"},
        {"--fault bad-order", 1, 2, "FAIL ready_ok"},
        {"--fault concede", 1, 3, "FAIL a move for each of its 8 stones"},
    };
    // A clean engine passes all eight steps with status 0. A faulty one gives status 1, and its
    // count shows how far the check got before the failing step.
    for (const Case& c : cases) {
        CheckSettings settings;
        settings.command = engine(c.options);
        settings.json = true;
        std::ostringstream out;
        EXPECT_EQ(runJsonCheck(settings, out), c.status) << c.options << "\n" << out.str();
        const std::string text = out.str();
        int passes = 0;
        // Each search starts one character past the last match, or it would find the same one
        // forever.
        for (size_t at = text.find("PASS "); at != std::string::npos; at = text.find("PASS ", at + 1)) ++passes;
        EXPECT_EQ(passes, c.passes) << c.options << "\n" << text;
        if (c.failed) { EXPECT_NE(text.find(c.failed), std::string::npos) << c.options << "\n" << text; }
    }
}

}  // namespace
}  // namespace Pebblon::Referee
