// The game record as JSON: names in any script come back as written, the
// reader behind summarize takes nothing but well-formed numbers, and every
// record says which format, players, date and referee wrote it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "referee/match/match.h"
#include "referee/records/record_json.h"
#include "referee/records/record_reader.h"
#include "referee/match/summarize.h"
#include "referee/records/version.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Plays a real one-game match between built-in players and checks its record line and summary
// table, then feeds the reader and the writer hand-made input without any match. The fixture gives
// each test an empty start: the directory is removed before and after, and playOne has the match
// write games.jsonl there before reading it back. The later tests need no directory, as they call
// readRecordLine and gameRecordJson on values in memory.
class RefereeRecordFormat : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("referee-format-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One game between two built-ins under the given names; returns its record line.
    std::string playOne(const std::string& nameA, const std::string& nameB, std::string* table) {
        MatchSettings s;
        s.specA = "builtin:draw";
        s.specB = "builtin:greedy";
        s.nameA = nameA;
        s.nameB = nameB;
        s.games = 1;
        s.seed = 77;
        s.game.ends = 1;
        s.outDir = dir_.string();
        std::ostringstream out;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a string.
        EXPECT_EQ(runMatch(s, out), EXIT_MATCH_FINISHED) << out.str();
        std::ifstream in(dir_ / "games.jsonl");
        std::string line;
        std::getline(in, line);
        // A second stream starts at the top of the file again; the first has already consumed the
        // record line, which the summary needs.
        std::ifstream again(dir_ / "games.jsonl");
        std::ostringstream summary;
        summarizeRecords({&again}, summary, std::nullopt);
        *table = summary.str();
        return line;
    }

    fs::path dir_;
};

TEST_F(RefereeRecordFormat, NamesInAnyScriptComeBackAsWritten) {
    // The UTF-8 bytes are spelled out, so the expected name does not depend on how the compiler
    // reads this source. A hex escape runs on as long as hex digits follow; the r after BC ends it
    // here.
    const std::string german = "J\xC3\xBCrgen";                                                   // Jürgen
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x83\x81\xE3\x83\xBC\xE3\x83\xA0";  // 日本チーム
    std::string table;
    const std::string line = playOne(german, japanese, &table);
    const nlohmann::json record = nlohmann::json::parse(line);
    EXPECT_EQ(record["engines"]["a"], german);
    EXPECT_EQ(record["engines"]["b"], japanese);
    // Written as the characters themselves, not as escapes of their bytes.
    EXPECT_NE(line.find(german), std::string::npos);
    EXPECT_NE(table.find("Results of " + german + " vs " + japanese), std::string::npos) << table;
    // Either order of the names is accepted, so the check does not depend on which player the
    // match puts first.
    bool newGameSeen = false;
    for (const auto& m : record["messages"])
        newGameSeen |=
            m["text"] == "NEWGAME " + german + " " + japanese || m["text"] == "NEWGAME " + japanese + " " + german;
    EXPECT_TRUE(newGameSeen);
}

TEST_F(RefereeRecordFormat, EachRecordSaysWhoWroteItWhenAndForWhichPlayers) {
    std::string table;
    // With both names empty, the players entries must still identify the two by their specs.
    const nlohmann::json record = nlohmann::json::parse(playOne("", "", &table));
    EXPECT_EQ(record["format"], RECORD_FORMAT_VERSION);
    EXPECT_EQ(record["referee_version"], REFEREE_VERSION);
    EXPECT_EQ(record["players"]["a"], "builtin:draw");
    EXPECT_EQ(record["players"]["b"], "builtin:greedy");
    // The seed is compared as a string: a JSON number above 2^53 can lose digits in readers that
    // hold numbers as doubles.
    EXPECT_EQ(record["match_seed"], "77");
    // ISO 8601 in UTC: 2026-12-15T09:30:00Z, digits where the pattern has 9.
    const std::string date = record["date"].get<std::string>();
    const std::string pattern = "9999-99-99T99:99:99Z";
    // The sizes must agree before the loop, which uses one index for both strings.
    ASSERT_EQ(date.size(), pattern.size()) << date;
    for (size_t i = 0; i < date.size(); ++i)
        EXPECT_TRUE(pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(date[i])) != 0 : date[i] == pattern[i])
            << date;
}

TEST(RefereeRecordReader, TakesOnlyWellFormedRecords) {
    const std::string good =
        R"({"game":3,"pair":1,"engines":{"a":"x","b":"y"},"a_side":1,"score_a":0.5,)"
        R"("match_seed":"18446744073709551615","termination":{"reason":"time","side":0,"detail":""},)"
        R"("shots":[{"side":0,"think_ms":12.5},{"side":1,"think_ms":3}]})";
    std::string problem;
    const auto read = readRecordLine(good, &problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->pair, 1);
    EXPECT_EQ(read->scoreA, 0.5);
    EXPECT_EQ(read->failedSide, 0);
    // The seed in the line is 2^64 - 1, the largest value that fits; the spoilt list below adds
    // one to it and expects a refusal.
    EXPECT_EQ(read->matchSeed, UINT64_MAX);
    EXPECT_TRUE(read->aHadFirstHammer);  // first-format records: side 1 had it
    ASSERT_EQ(read->replyTimes.size(), 2u);
    // The whole number 3 in the JSON arrives as the double 3.0, paired with the side that threw.
    // The inner parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(read->replyTimes[1], (std::pair<int, double>{1, 3.0}));

    // Each bad line is the good one with one thing spoilt.
    const std::vector<std::pair<std::string, std::string>> spoilt = {
        {R"("score_a":0.5)", R"("score_a":0x1)"},
        {R"("score_a":0.5)", R"("score_a":+1)"},
        {R"("score_a":0.5)", R"("score_a":NaN)"},
        {R"("score_a":0.5)", R"("score_a":0.7)"},
        {R"("score_a":0.5)", R"("score_a":"1")"},
        {R"("pair":1)", R"("pair":01)"},
        {R"("pair":1)", R"("pair":-1)"},
        {R"("pair":1)", R"("pair":1.5)"},
        {R"("a_side":1)", R"("a_side":2)"},
        {R"("side":0,"detail")", R"("side":-1,"detail")"},
        {R"("match_seed":"18446744073709551615")", R"("match_seed":"18446744073709551616")"},
        {R"("think_ms":3})", R"("think_ms":"3"})"},
        {R"("engines":{"a":"x")", R"("engines":{"a":7)"},
        {R"(]})", R"(]} x)"},
        {R"(]})", R"(])"},
        {R"("reason":"time")", R"("reason":"")"},
    };
    // Only the first match in the line is replaced, so each pattern has to be specific enough to
    // hit the right field. The one for the side includes the detail key, which selects the side
    // under termination and not the one in the first shot.
    for (const auto& [from, to] : spoilt) {
        std::string bad = good;
        // A pattern that no longer occurs in the good line stops the test here, before replace is
        // called with an invalid position.
        ASSERT_NE(bad.find(from), std::string::npos) << from;
        bad.replace(bad.find(from), from.size(), to);
        EXPECT_FALSE(readRecordLine(bad, &problem)) << bad;
    }
}

TEST(RefereeRecordWriter, BytesThatAreNotTextStillMakeAValidRecord) {
    GameRecord record;
    record.names = {"a", "b"};
    record.messages.push_back({1.0, 0, true, "BESTSHOT \xFF\xFE 0"});
    const std::string line = gameRecordJson(record, GamePlace{});
    const nlohmann::json parsed = nlohmann::json::parse(line);
    // FF and FE never occur in UTF-8, so each is replaced on its own by the three bytes EF BF BD,
    // and the text around them stays.
    EXPECT_EQ(parsed["messages"][0]["text"], "BESTSHOT \xEF\xBF\xBD\xEF\xBF\xBD 0");  // U+FFFD each
    // Records are read back line by line, so a newline inside one would cut it in two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace Pebblon::Referee
