// What the runner tells JSON engines, held to a real server's own record of a
// whole four-end game (data/json-servers-game.jsonl): the throwers' seeds
// stay hidden unless asked for, and a game ends with the update and the
// `game_over` that server sends, so that engines tested here behave there.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "referee/protocol/json/json_messages.h"
#include "referee/match/match.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int REAL_GAME_ENDS = 4;

std::vector<Json> jsonLines(const fs::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

// The messages the real server sent, in order.
std::vector<Json> realServerMessages() {
    std::vector<Json> out;
    for (const Json& line : jsonLines(REFEREE_DATA_DIR "/json-servers-game.jsonl"))
        if (line.at("from") == "server") out.push_back(line.at("message"));
    return out;
}

// The layout of a message: its keys, the kind of each value, list lengths.
Json shape(const Json& v) {
    if (v.is_object()) {
        Json out = Json::object();
        for (const auto& [key, value] : v.items()) out[key] = shape(value);
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v) out.push_back(shape(e));
        return out;
    }
    return v.is_number() ? "number" : v.type_name();
}

TEST(JsonServerRecord, IsReadyHidesTheSeedsUnlessTheyAreRevealed) {
    const std::vector<Json> messages = realServerMessages();
    const auto isReady =
        std::find_if(messages.begin(), messages.end(), [](const Json& m) { return m.at("cmd") == "is_ready"; });
    ASSERT_NE(isReady, messages.end());
    const Json& real = *isReady;
    GameSettings settings;
    settings.profile = {PhysicsModel::Fcv1, RuleSet::FiveRock};
    settings.ends = REAL_GAME_ENDS;
    const ShotThrower thrower(settings, 7);
    for (const bool reveal : {false, true}) {
        settings.revealSeeds = reveal;
        const Json ours = Json::parse(jsonIsReadyMessage(1, settings, thrower));
        for (int team = 0; team < 2; ++team) {
            const Json& players = ours["game"]["players"][JSON_TEAM_NAMES[team]];
            ASSERT_EQ(players.size(), static_cast<size_t>(THROWERS_PER_SIDE));
            for (int p = 0; p < THROWERS_PER_SIDE; ++p) {
                if (reveal) EXPECT_EQ(players[p]["seed"], thrower.throwerSeed(team, p)) << team << " " << p;
                else EXPECT_TRUE(players[p]["seed"].is_null()) << team << " " << p;
            }
        }
        // Hidden, the message is laid out as the real server's copy for a team.
        if (!reveal) {
            Json withTeam = real;
            withTeam["team"] = "team1";
            EXPECT_EQ(shape(ours), shape(withTeam));
        }
    }
}

class JsonServerRecordGame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("referee-json-record-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(JsonServerRecordGame, AGameEndsWithTheRealServersLastUpdateAndGameOver) {
    const fs::path log = dir_ / "engine.log";
    MatchSettings s;
    s.specA = std::string("python3 ") + REFEREE_FAKES_DIR + "/json_engine.py --log " + log.string();
    s.specB = "builtin:draw";
    s.games = 1;
    s.seed = 5;
    s.outDir = (dir_ / "out").string();
    s.game.ends = REAL_GAME_ENDS;
    s.game.protocol = Protocol::Json;
    s.game.profile = {PhysicsModel::Fcv1, RuleSet::FiveRock};
    s.game.thinkingTimeMs = 60000;
    std::ostringstream out, err;
    ASSERT_EQ(runMatch(s, out, err), EXIT_MATCH_FINISHED) << err.str();
    const std::vector<Json> records = jsonLines(dir_ / "out" / "games.jsonl");
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0]["termination"]["reason"], "normal") << records[0]["termination"].dump();
    const int endsPlayed = static_cast<int>(records[0]["ends"].size());

    const std::vector<Json> real = realServerMessages();
    const std::vector<Json> ours = jsonLines(log);
    ASSERT_GE(ours.size(), 2u);
    EXPECT_EQ(ours.back(), real.back()) << "game_over and nothing else";
    const Json& last = ours[ours.size() - 2];
    const Json& realLast = real[real.size() - 2];
    // As the real server: no next team, no hammer, one past the last end played, shot 0, the sheet empty.
    EXPECT_EQ(last["cmd"], "update");
    EXPECT_TRUE(last["next_team"].is_null());
    EXPECT_TRUE(last["state"]["hammer"].is_null());
    EXPECT_EQ(last["state"]["end"], endsPlayed);
    EXPECT_EQ(realLast["state"]["end"], REAL_GAME_ENDS);
    EXPECT_EQ(last["state"]["shot"], 0);
    EXPECT_EQ(last["state"]["stones"], realLast["state"]["stones"]);
    ASSERT_TRUE(last["state"]["game_result"].is_object());
    // Laid out as the real one, an extra end's score aside (this game may have needed one).
    Json oursShape = shape(last), realShape = shape(realLast);
    oursShape["state"].erase("extra_end_score");
    realShape["state"].erase("extra_end_score");
    if (last["state"]["game_result"]["winner"].is_null()) oursShape["state"]["game_result"]["winner"] = "string";
    EXPECT_EQ(oursShape, realShape);
    // Every update before the last names the team to move and the hammer.
    for (size_t i = 0; i + 2 < ours.size(); ++i)
        if (ours[i]["cmd"] == "update") {
            EXPECT_TRUE(ours[i]["next_team"].is_string()) << i;
            EXPECT_TRUE(ours[i]["state"]["hammer"].is_string()) << i;
        }
}

}  // namespace
}  // namespace Pebblon::Referee
