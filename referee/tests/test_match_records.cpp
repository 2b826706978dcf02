// Matches on disk: records that rebuild the table, shards that add up to the
// whole match, seeds that reproduce it, pictures of every end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "referee/match/match.h"
#include "referee/match/summarize.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty list, not an error, so callers check the count before
// they index into it.
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The part of a record that does not depend on timing: the ends as played.
std::string endsOf(const std::string& record) {
    // This cuts the raw text instead of parsing it, so two records match only if their ends are
    // written identically, character for character. It relies on "ends" being written before
    // "shots" in the record.
    const size_t from = record.find("\"ends\":[");
    const size_t to = record.find(",\"shots\":");
    return record.substr(from, to - from);
}

int gameOf(const std::string& record) { return nlohmann::json::parse(record).at("game").get<int>(); }

// The match prints more than its table, while the tests compare the table with the whole output of
// summarizeRecords. The cut therefore has to start at the heading and stop just before the line
// that tells where the records are.
std::string tableOf(const std::string& matchOutput) {
    const size_t from = matchOutput.find("Results of");
    const size_t to = matchOutput.find("Records in");
    return matchOutput.substr(from, to - from);
}

class RefereeMatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the path, so it is cleared both before and after each of
        // them.
        dir_ = fs::temp_directory_path() / ("referee-match-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Three pairs of two games make six one-end games. The fixed seed makes separate runs
    // comparable, and each name passed in gets its own directory below dir_.
    MatchSettings baseline(const std::string& out) const {
        MatchSettings s;
        s.specA = "builtin:draw";
        s.specB = "builtin:draw";
        s.pairs = 3;
        s.seed = 20261215;
        s.outDir = (dir_ / out).string();
        s.game.ends = 1;
        return s;
    }

    fs::path dir_;
};

TEST_F(RefereeMatch, ShardsAndSeedsReproduceTheMatchAndRecordsRebuildItsTable) {
    std::ostringstream whole, shard1, shard2;
    ASSERT_EQ(runMatch(baseline("whole"), whole), 0);
    // Both shards write into one directory; their record files stay apart because the file names
    // carry the shard's index.
    MatchSettings first = baseline("shards"), second = baseline("shards");
    first.shardIndex = 1;
    second.shardIndex = 2;
    first.shardCount = second.shardCount = 2;
    ASSERT_EQ(runMatch(first, shard1), 0);
    ASSERT_EQ(runMatch(second, shard2), 0);

    const auto wholeRecords = lines(dir_ / "whole" / "games.jsonl");
    ASSERT_EQ(wholeRecords.size(), 6u);
    // Keyed by game number, so the order in which the shards hold the games does not matter. A
    // game played by both shards would fill one entry only and leave fewer than six.
    std::map<int, std::string> shardEnds;
    for (const char* file : {"games-shard-1-of-2.jsonl", "games-shard-2-of-2.jsonl"})
        for (const std::string& r : lines(dir_ / "shards" / file)) shardEnds[gameOf(r)] = endsOf(r);
    // Each shard is a separate run with the same seed: the same games come out.
    ASSERT_EQ(shardEnds.size(), 6u);
    // A game that no shard played would look up an empty string here and fail the comparison.
    for (const std::string& r : wholeRecords) EXPECT_EQ(endsOf(r), shardEnds[gameOf(r)]) << "game " << gameOf(r);

    // The records rebuild the match's table exactly...
    std::ifstream w(dir_ / "whole" / "games.jsonl");
    std::ostringstream rebuilt;
    EXPECT_EQ(summarizeRecords({&w}, rebuilt, std::nullopt), 0);
    EXPECT_EQ(rebuilt.str(), tableOf(whole.str()));
    // ...and the shards' records merge into the same results (reply times aside).
    std::ifstream a(dir_ / "shards" / "games-shard-1-of-2.jsonl"), b(dir_ / "shards" / "games-shard-2-of-2.jsonl");
    std::ostringstream merged;
    EXPECT_EQ(summarizeRecords({&a, &b}, merged, std::nullopt), 0);
    // Reply times are measured anew in each run, so the text is compared only up to that line.
    const auto beforeTimes = [](const std::string& t) { return t.substr(0, t.find("Slowest reply")); };
    EXPECT_EQ(beforeTimes(merged.str()), beforeTimes(tableOf(whole.str())));
    EXPECT_NE(whole.str().find("Pentanomial [0, 0.5, 1, 1.5, 2]"), std::string::npos);
}

TEST_F(RefereeMatch, OnePicturePerEndWithTheStonesInPlay) {
    MatchSettings s = baseline("pictures");
    s.specA = "builtin:greedy";
    s.pairs = 1;
    // One game instead of the pair's two, so a single record is expected.
    s.games = 1;
    s.game.ends = 2;
    s.pictures = true;
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), 0);
    const auto records = lines(dir_ / "pictures" / "games.jsonl");
    ASSERT_EQ(records.size(), 1u);
    const nlohmann::json record = nlohmann::json::parse(records[0]);
    const nlohmann::json& ends = record["ends"];
    // A tie after two ends can add extra ends, so the loop follows the record's own count.
    ASSERT_GE(ends.size(), 2u);
    for (size_t e = 0; e < ends.size(); ++e) {
        char name[64];
        // Pictures count ends from 1 and the record's array from 0: index 0 belongs to end-01.
        std::snprintf(name, sizeof name, "game-0001-end-%02zu.svg", e + 1);
        std::ifstream picture(dir_ / "pictures" / "pictures" / name);
        ASSERT_TRUE(picture) << name;
        const std::string svg((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
        EXPECT_EQ(svg.rfind("<svg", 0), 0u);
        // Stones are the circles drawn with a stone's outline; rings use another.
        size_t stones = 0;
        for (size_t at = svg.find("stroke=\"#222\""); at != std::string::npos; at = svg.find("stroke=\"#222\"", at + 1))
            ++stones;
        size_t inPlay = 0;
        // The null test must come first, since a null slot has no coordinates to read. A stone
        // whose second coordinate is above 12.0 is not expected in the picture.
        for (const nlohmann::json& stone : ends[e]["stones"])
            inPlay += !stone.is_null() && stone[1].get<double>() <= 12.0;
        EXPECT_EQ(stones, inPlay) << name;
    }
}

TEST_F(RefereeMatch, EachPlayerKeepsItsOwnClockWhenTheSidesSwap) {
    MatchSettings s = baseline("clocks");
    s.pairs = 1;
    s.timeMsA = 7000;
    s.timeMsB = 3000;
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), 0);
    const auto records = lines(dir_ / "clocks" / "games.jsonl");
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& line : records) {
        const nlohmann::json r = nlohmann::json::parse(line);
        // The clocks belong to the players, but the record lists them by side. With A on side 1
        // the list reads 3000, 7000.
        const int aSide = r["a_side"].get<int>();
        EXPECT_EQ(r["settings"]["side_time_ms"][aSide], 7000);
        EXPECT_EQ(r["settings"]["side_time_ms"][1 - aSide], 3000);
        // The first request tells both clocks as they started.
        for (const nlohmann::json& m : r["messages"]) {
            const std::string text = m["text"].get<std::string>();
            // Only the first GO is compared, because later ones come after thinking time may have
            // been used.
            if (text.rfind("GO ", 0) != 0) continue;
            const std::string expected = aSide == 0 ? "GO 7000 3000" : "GO 3000 7000";
            EXPECT_EQ(text, expected);
            break;
        }
    }
}

TEST_F(RefereeMatch, SprtStopsTheMatchOnceDecided) {
    MatchSettings s = baseline("sprt");
    s.pairs = 5;
    // With alpha = beta = 1/2 both bounds are zero: the first pair decides.
    s.sprt = SprtSettings{0.0, 4.0, 0.5, 0.5};
    std::ostringstream out;
    ASSERT_EQ(runMatch(s, out), 0);
    // Five pairs would leave ten records; two show that play stopped after the first pair.
    EXPECT_EQ(lines(dir_ / "sprt" / "games.jsonl").size(), 2u);
    EXPECT_NE(out.str().find("accepted"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace Pebblon::Referee
