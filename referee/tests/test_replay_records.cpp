// Replays from records: the paths a match writes agree with the stones it
// records, --no-paths leaves them out, and the page is built from any record
// a replay can use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "referee/match/match.h"
#include "referee/page/replay_page.h"
#include "referee/physics/shot_miss.h"

namespace Pebblon::Referee {
namespace {

// The classic four-rock game, said once for every case below.
const ServerPhysics& CLASSIC_ICE = serverPhysics(PhysicsModel::Classic);

namespace fs = std::filesystem;
using nlohmann::json;

// Plays short seeded games between two built-in players, reads their records back and checks them
// against the needs of the replay page. Paths are summed step by step and compared with the
// recorded resting places, the page is built from a record and searched as text, and the reader is
// given a broken line. The last test needs no match and checks how the difference between two
// shots is split into a part along the throw and a part across it.
constexpr double ONE_MM = 0.0011;  // m, rounding to the millimetre and back

class ReplayRecords : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("referee-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Each call needs its own out name, because a match does not write over existing records. The
    // players and the seed are the same every time, so two calls that differ only in paths play
    // the same game.
    std::vector<json> play(const std::string& out, bool paths) {
        MatchSettings s;
        s.specA = "builtin:greedy";
        s.specB = "builtin:greedy";
        s.pairs = 1;
        s.games = 1;
        s.seed = 20261215;
        s.game.ends = 2;
        s.game.recordPaths = paths;
        s.outDir = (dir_ / out).string();
        std::ostringstream log;
        EXPECT_EQ(runMatch(s, log), 0);
        std::ifstream in(dir_ / out / "games.jsonl");
        std::vector<json> records;
        std::string error;
        EXPECT_TRUE(readRecords(in, "games.jsonl", &records, &error)) << error;
        return records;
    }

    fs::path dir_;
};

TEST_F(ReplayRecords, PathsEndWhereTheRecordPutsTheStonesAndNoPathsLeavesThemOut) {
    const auto records = play("paths", true);
    ASSERT_EQ(records.size(), 1u);
    int leftPlay = 0;
    for (const json& shot : records[0]["shots"]) {
        ASSERT_TRUE(shot.contains("paths"));
        if (shot["guard_zone_foul"] || shot["hog"]) continue;  // the rules move stones after the physics
        for (const json& path : shot["paths"]["stones"]) {
            const int slot = path["slot"];
            double x = path["start"][0].get<double>(), y = path["start"][1].get<double>();
            const json& steps = path["steps"];
            // The steps are a flat list of x and y differences in millimetres, added to the start.
            // From 1000, 2000 the steps 5, -3, 2, 0 lead to 1007, 1997. Testing i + 1 keeps the y
            // access in range and also copes with an empty list.
            for (size_t i = 0; i + 1 < steps.size(); i += 2) {
                x += steps[i].get<double>();
                y += steps[i + 1].get<double>();
            }
            const json& after = shot["after"][slot];
            // A stone with left_ms went out of play during the shot, so its slot must be null
            // afterwards and there is no resting place to compare.
            if (path.contains("left_ms")) {
                ++leftPlay;
                EXPECT_TRUE(after.is_null()) << "slot " << slot << " left play";
                continue;
            }
            ASSERT_FALSE(after.is_null()) << "slot " << slot;
            // The path is in millimetres and the record in metres, hence the division.
            EXPECT_NEAR(x / 1000.0, after[0].get<double>(), ONE_MM) << "slot " << slot;
            EXPECT_NEAR(y / 1000.0, after[1].get<double>(), ONE_MM) << "slot " << slot;
        }
    }
    // Without at least one such stone the branch for stones leaving play would pass unexercised.
    EXPECT_GT(leftPlay, 0) << "the seeded game has takeouts";

    const auto bare = play("bare", false);
    ASSERT_EQ(bare.size(), 1u);
    for (const json& shot : bare[0]["shots"]) EXPECT_FALSE(shot.contains("paths"));
    EXPECT_EQ(bare[0]["ends"], records[0]["ends"]) << "paths change nothing about the game";
}

TEST_F(ReplayRecords, ThePageCarriesTheGamesAndNoRecordTextCanEndItsScript) {
    auto records = play("page", true);
    // Counts closing script tags in the page's text, wherever they stand.
    auto scriptEnds = [](const std::string& page) {
        size_t ends = 0;
        for (size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++ends;
        return ends;
    };
    // The count for an unchanged record is the baseline for the one with the altered name.
    const size_t pageScripts = scriptEnds(replayPage({replayGame(records[0])}));
    EXPECT_GE(pageScripts, 2u) << "the data and the page's code";
    // A browser ends a script element at the first closing tag, even inside a JSON string. This
    // name holds two, so written out as it is it would raise the count by two.
    records[0]["sides"][0] = "evil</script><script>alert(1)</script>";
    const std::string page = replayPage({replayGame(records[0])});
    EXPECT_EQ(scriptEnds(page), pageScripts) << "only the page's own script elements end";
    EXPECT_NE(page.find("\"paths\""), std::string::npos);
    EXPECT_EQ(page.find("\"messages\""), std::string::npos) << "the conversation stays out of the page";

    // A copy, because the complete record is still needed for the lines below.
    json broken = records[0];
    broken.erase("shots");
    EXPECT_THROW(replayGame(broken), std::runtime_error);
    std::istringstream lines("\n" + records[0].dump() + "\n{not json\n");
    std::vector<json> read;
    std::string error;
    EXPECT_FALSE(readRecords(lines, "x.jsonl", &read, &error));
    EXPECT_EQ(error, "x.jsonl:3: not a game record");
}

TEST(ReplayShotMiss, TheMissIsTheThrowAgainstTheAsk) {
    const Shot asked{-0.99, -29.56, 0};
    const ShotMiss none = impliedMiss(asked, asked, CLASSIC_ICE);
    EXPECT_EQ(none.along, 0.0);
    EXPECT_EQ(none.across, 0.0);
    // Scaling both components by 1.02 changes the speed and keeps the direction, so the miss
    // should lie along the throw alone.
    const ShotMiss heavy = impliedMiss(asked, {asked.vx * 1.02, asked.vy * 1.02, 0}, CLASSIC_ICE);
    EXPECT_GT(heavy.along, 0.5) << "a faster throw goes long";
    EXPECT_NEAR(heavy.across, 0.0, 0.05);
    // Moving vx from -0.99 to -0.89 beside a vy of -29.56 turns the throw and hardly alters its
    // speed, so the miss is nearly all across.
    const ShotMiss wide = impliedMiss(asked, {asked.vx + 0.1, asked.vy, 0}, CLASSIC_ICE);
    EXPECT_GT(wide.across, 0.05) << "a throw turned towards +x lands towards +x";
    EXPECT_NEAR(wide.along, 0.0, 0.05);
}

}  // namespace
}  // namespace Pebblon::Referee
