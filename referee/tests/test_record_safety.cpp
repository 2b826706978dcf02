// Records are never lost: an existing file is refused unless the match
// resumes or overwrites it, a referee stopped at any moment leaves whole
// lines only, and a stopped match resumed ends with the table of the same
// match played in one go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "referee/match/match.h"
#include "referee/match/summarize.h"
#include "referee/tests/referee_process.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Runs matches and checks what is left in games.jsonl, first inside this process through runMatch,
// then in separate referee processes that are stopped by signals. The process tests share one
// pattern: start a referee with its output going to a text file, poll the record file until enough
// lines are there, send the signal, reap the process and only then judge the file. A file that
// does not exist yet reads as empty text, so polling can begin before the referee has created it.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t lineCount(const fs::path& file) {
    const std::string text = fileText(file);
    // Counts newlines, so a last line that is still being written does not count as a record.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

int waitFor(pid_t pid) {
    int status = 0;
    // A wait interrupted by a signal is repeated. The raw status is returned for callers to
    // decode; a plain 0 means a normal exit with code 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// The results, without the reply times, which depend on the machine.
std::string resultsOf(const std::string& output) {
    const size_t from = output.find("Results of");
    const size_t to = output.find("Slowest reply");
    return from == std::string::npos || to == std::string::npos ? "(no table)" : output.substr(from, to - from);
}

class RefereeRecordSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("referee-safety-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The output files of the referee processes go straight into this directory, so it has to
        // exist before the first one starts.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Options and values alternate in a fixed order, and the resume test relies on it: --seed is
    // at index 8 and its value at index 9.
    std::vector<std::string> matchArgs(const std::string& out, int pairs) const {
        return {"--player-a", "builtin:greedy",
                "--player-b", "builtin:draw",
                "--pairs",    std::to_string(pairs),
                "--ends",     "1",
                "--seed",     "4242",
                "--out",      (dir_ / out).string()};
    }

    fs::path dir_;
};

TEST_F(RefereeRecordSafety, AnExistingRecordFileIsKeptUnlessOverwritten) {
    MatchSettings s;
    s.specA = s.specB = "builtin:draw";
    s.pairs = 2;
    s.seed = 5;
    s.game.ends = 1;
    s.outDir = dir_.string();
    std::ostringstream out, err;
    ASSERT_EQ(runMatch(s, out, err), EXIT_MATCH_FINISHED);
    const std::string before = fileText(dir_ / "games.jsonl");
    // Two pairs are four games, one line each.
    ASSERT_EQ(lineCount(dir_ / "games.jsonl"), 4u);

    // A different length makes the outcomes distinguishable: after overwriting there must be 2
    // lines, where 4 would be the old file and 6 an appended one.
    s.pairs = 1;
    EXPECT_EQ(runMatch(s, out, err), EXIT_USAGE);
    EXPECT_NE(err.str().find("--resume"), std::string::npos) << err.str();
    EXPECT_EQ(fileText(dir_ / "games.jsonl"), before);

    s.existingRecords = ExistingRecords::Overwrite;
    EXPECT_EQ(runMatch(s, out, err), EXIT_MATCH_FINISHED);
    EXPECT_EQ(lineCount(dir_ / "games.jsonl"), 2u);
}

TEST_F(RefereeRecordSafety, AMatchStoppedAndResumedEndsAsTheMatchPlayedInOneGo) {
    constexpr int PAIRS = 4;
    // The uninterrupted match runs beside the stopped one and is reaped further down, before its
    // table is read.
    const pid_t whole = startReferee(matchArgs("whole", PAIRS), dir_ / "whole.txt");

    const pid_t stopped = startReferee(matchArgs("stopped", PAIRS), dir_ / "stopped.txt");
    const fs::path records = dir_ / "stopped" / "games.jsonl";
    // The deadline keeps a referee that writes nothing from hanging the test; the line count
    // asserted after the stop then reports it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (lineCount(records) < 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(stopped, SIGINT);
    const int stoppedStatus = waitFor(stopped);
    // The process must have died of SIGINT itself, not caught it and exited with a code, so that
    // whoever started it can see the interruption.
    ASSERT_TRUE(WIFSIGNALED(stoppedStatus) && WTERMSIG(stoppedStatus) == SIGINT);
    const size_t before = lineCount(records);
    ASSERT_GE(before, 3u);
    // With all 8 games already recorded, resuming would have nothing left to play.
    ASSERT_LT(before, 2u * PAIRS) << "stopped too late to show anything";

    // Resumed without --seed: the records say which match it was.
    std::vector<std::string> resumeArgs = matchArgs("stopped", PAIRS);
    // Removes the two elements at 8 and 9, --seed and its value; the end of the range is
    // exclusive.
    resumeArgs.erase(resumeArgs.begin() + 8, resumeArgs.begin() + 10);
    resumeArgs.push_back("--resume");
    const int resumedStatus = waitFor(startReferee(resumeArgs, dir_ / "resumed.txt"));
    ASSERT_TRUE(WIFEXITED(resumedStatus) && WEXITSTATUS(resumedStatus) == 0) << fileText(dir_ / "resumed.txt");
    ASSERT_EQ(waitFor(whole), 0);

    const std::string resumed = fileText(dir_ / "resumed.txt");
    EXPECT_NE(resumed.find("Seed 4242"), std::string::npos) << resumed;
    EXPECT_NE(resumed.find("Resuming:"), std::string::npos) << resumed;
    EXPECT_EQ(resultsOf(resumed), resultsOf(fileText(dir_ / "whole.txt")));
    // Every game once, in whole lines.
    std::set<int> games;
    std::ifstream in(records);
    for (std::string line; std::getline(in, line);) games.insert(nlohmann::json::parse(line).at("game").get<int>());
    // Both counts are needed: the set shows that 8 different games are present, and the line count
    // shows that none was written twice.
    EXPECT_EQ(games.size(), 2u * PAIRS);
    EXPECT_EQ(lineCount(records), 2u * PAIRS);
}

TEST_F(RefereeRecordSafety, ARefereeStoppedAtAnyMomentLeavesWholeRecords) {
    std::mt19937 random(20261215);  // fixed: the same moments on every run
    std::uniform_int_distribution<int> delayMs(0, 400);
    const int signals[] = {SIGINT, SIGTERM, SIGSEGV, SIGABRT, SIGHUP, SIGQUIT};
    for (int round = 0; round < 12; ++round) {
        // Twelve rounds over six signals use each one twice; round 7, for example, takes index 1,
        // SIGTERM.
        const int signal = signals[round % std::size(signals)];
        SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(signal));
        // Each round writes to a directory of its own, as a match refuses one that already holds
        // records.
        const std::string out = "run" + std::to_string(round);
        // Fifty pairs are 100 games. The signal has to arrive before they are finished, or the
        // process exits normally and the check of its status fails.
        std::vector<std::string> args = {
            "--player-a", "builtin:draw", "--player-b", "builtin:draw", "--pairs",
            "50",         "--ends",       "2",          "--out",        (dir_ / out).string()};
        const pid_t referee = startReferee(args, dir_ / (out + ".txt"));
        // Once records are being written, stop it a chosen while later: in a
        // game, or while its record is on its way to the disk.
        const fs::path records = dir_ / out / "games.jsonl";
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lineCount(records) < 1 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(referee, signal);
        const int status = waitFor(referee);
        // Sanitizer builds catch SIGSEGV themselves and exit instead.
        if (signal != SIGSEGV) { EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status; }
        const std::string text = fileText(records);
        // Must be fatal, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::istringstream lines(text);
        // The last argument of parse turns exceptions off, so a damaged line comes back as a
        // discarded value and the loop goes on to the others.
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line.substr(0, 100);
        std::istringstream again(text);
        std::ostringstream table;
        // A match cut short must still give a summary with status 0, since every line it left is
        // whole.
        EXPECT_EQ(summarizeRecords({&again}, table, std::nullopt), 0) << table.str();
    }
}

}  // namespace
}  // namespace Pebblon::Referee
