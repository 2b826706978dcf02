// Misbehaving players: each ends its game with its own reason, the match goes
// on with the next game, and no process of theirs is left behind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>

#include "referee/match/match.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Any trace of the process, a zombie included.
bool processExists(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)); }

// Reads numbers until the first thing that is not one. A file that does not exist yet gives an
// empty list, which the waiting loop of the interrupt test relies on.
std::vector<pid_t> readPids(const fs::path& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    pid_t p;
    while (in >> p) pids.push_back(p);
    return pids;
}

// Parses one JSON value per line. Exceptions are switched off, so a broken line comes back
// discarded and is reported with its first 200 characters; it is still added, so the number of
// records equals the number of lines.
std::vector<nlohmann::json> readRecords(const fs::path& file) {
    std::vector<nlohmann::json> records;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        records.push_back(nlohmann::json::parse(line, nullptr, false));
        EXPECT_FALSE(records.back().is_discarded()) << line.substr(0, 200);
    }
    return records;
}

class RefereePlayerHandling : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the directory unique, so tests running side by
        // side do not share files. It is emptied first in case an earlier process with the same id
        // left one.
        dir_ = fs::temp_directory_path() / ("referee-players-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The player under test is always A, against a built-in B. One pair of one-end games without
    // extra ends keeps each run short, and the fixed seed makes it repeatable.
    MatchSettings settingsFor(const std::string& command) const {
        MatchSettings s;
        s.specA = command;
        s.specB = "builtin:draw";
        s.nameA = "fake";
        s.pairs = 1;
        s.seed = 17;
        s.outDir = (dir_ / "out").string();
        s.game.ends = 1;
        s.game.extraEndsCap = 0;
        // Short limits so that silent and late players are found out quickly. The clock and its
        // margin together allow 500 ms, less than the 800 handed to the late player.
        s.game.thinkingTimeMs = 400;
        s.game.timeMarginMs = 100;
        s.game.readyTimeoutMs = 1000;
        s.player.shutdownGrace = std::chrono::milliseconds(200);
        return s;
    }

    // Clears what an earlier case left and puts the pid file in for %P.
    std::string freshRun(std::string command, const fs::path& pidFile) const {
        // Old process ids or records would be counted as this run's. The command must contain %P:
        // without it find returns npos and replace throws.
        fs::remove(pidFile);
        fs::remove_all(dir_ / "out");
        command.replace(command.find("%P"), 2, pidFile.string());
        return command;
    }

    fs::path dir_;
};

// Runs each kind of behaviour through a whole match. The well-behaved player and those that are
// merely noisy or odd in their framing must finish normally, which guards against a referee that
// is too strict.
TEST_F(RefereePlayerHandling, EachMisbehaviourHasItsReasonAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string command;  // %P is replaced by the pid file
        const char* reason;
    } cases[] = {
        {"well behaved", std::string(REFEREE_FAKE_PLAYER) + " normal %P", "normal"},
        {"crashes at its third shot", std::string(REFEREE_FAKE_PLAYER) + " crash %P 3", "crash"},
        {"exits quietly at its second shot", std::string(REFEREE_FAKE_PLAYER) + " quit %P 2", "disconnect"},
        {"never answers GO", std::string(REFEREE_FAKE_PLAYER) + " silent %P", "time"},
        {"answers too late", std::string(REFEREE_FAKE_PLAYER) + " late %P 800", "time"},
        {"answers garbage", std::string(REFEREE_FAKE_PLAYER) + " garbage %P", "illegal"},
        {"answers spin 7", std::string(REFEREE_FAKE_PLAYER) + " badspin %P", "illegal"},
        {"concedes at its second shot", std::string(REFEREE_FAKE_PLAYER) + " concede %P 2", "concede"},
        {"spams its standard error", std::string(REFEREE_FAKE_PLAYER) + " spam %P 4", "normal"},
        {"replies without terminator", std::string(REFEREE_FAKE_PLAYER) + " unterminated %P", "normal"},
        {"replies with a line end", std::string(REFEREE_FAKE_PLAYER) + " newline %P", "normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pidFile = dir_ / "pids.txt";
        const std::string command = freshRun(c.command, pidFile);
        std::ostringstream out;
        // A game lost by misbehaviour is still a result, so the match succeeds with status 0.
        ASSERT_EQ(runMatch(settingsFor(command), out), 0);

        // Both games of the pair were played, each to the same end.
        const auto records = readRecords(dir_ / "out" / "games.jsonl");
        ASSERT_EQ(records.size(), 2u) << out.str();
        for (const nlohmann::json& r : records) {
            EXPECT_EQ(r["termination"]["reason"], c.reason) << r["termination"]["detail"];
            if (std::string(c.reason) != "normal") {
                // The side at fault is compared with the record's own a_side, so the check does
                // not depend on which side A had in that game. A must also get nothing for it.
                EXPECT_EQ(r["termination"]["side"], r["a_side"]);
                EXPECT_EQ(r["score_a"], 0.0);
            }
        }
        EXPECT_NE(out.str().find("Score of fake vs draw:"), std::string::npos);

        // Every process the fake started is gone, zombies included: the
        // referee reaps what the player left behind.
        const std::vector<pid_t> pids = readPids(pidFile);
        // Two games were played and the fake writes down its process ids, so fewer than two would
        // leave the loop below with too little to check.
        EXPECT_GE(pids.size(), 2u);
        for (pid_t pid : pids) {
            EXPECT_FALSE(processExists(pid)) << "pid " << pid;
            int status = 0;
            errno = 0;
            // The match ran inside this process, so its players were children of the test. waitpid
            // gives -1 for a process that is no longer a child, 0 for one still running and the id
            // itself for an unreaped one; WNOHANG keeps the call from blocking.
            EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1) << "an unreaped child " << pid;
        }
    }
}

// A player that cannot start, never gets ready or keeps crashing stops the
// match with one line naming it and the cause, and exit status 1; an unknown
// built-in is a usage error.
TEST_F(RefereePlayerHandling, APlayerThatCannotPlayStopsTheMatch) {
    // The record count shows when the match gave up. Five pairs would be ten games, but the player
    // that crashes at each first shot is stopped after three in a row, and those three stay on
    // file. The others fail before any game is recorded.
    struct Case {
        const char* name;
        std::string command;  // %P is replaced by the pid file
        int pairs;
        int status;
        size_t records;
        std::vector<std::string> said;  // parts of the line on the error stream
    } cases[] = {
        {"no such program",
         "./no-such-engine %P",
         3,
         EXIT_PLAYER_FAILED,
         0,
         {"player A (fake: ./no-such-engine", "exited with status 127", "not found"}},
        {"never answers ISREADY, with a child of its own",
         std::string(REFEREE_FAKES_DIR) + "/never_ready.sh %P",
         3,
         EXIT_PLAYER_FAILED,
         0,
         {"player A (fake:", "no READYOK within 1000 ms"}},
        {"crashes at every first shot",
         std::string(REFEREE_FAKE_PLAYER) + " crash %P 1",
         5,
         EXIT_PLAYER_FAILED,
         3,
         {"player A (fake:", "crashed in 3 games in a row; last: exited with status"}},
        {"unknown built-in", "builtin:nope %P", 1, EXIT_USAGE, 0, {"unknown built-in player builtin:nope"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pidFile = dir_ / "pids.txt";
        const std::string command = freshRun(c.command, pidFile);
        MatchSettings s = settingsFor(command);
        s.pairs = c.pairs;
        std::ostringstream out, err;
        EXPECT_EQ(runMatch(s, out, err), c.status) << out.str();
        const std::string line = err.str();
        // Exactly one line end: the cause is said once, not repeated for each game or attempt.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        for (const std::string& part : c.said) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        const fs::path records = dir_ / "out" / "games.jsonl";
        // A match that stops before its first game may leave no records file at all, which counts
        // as zero records.
        EXPECT_EQ(fs::exists(records) ? readRecords(records).size() : 0u, c.records);
        for (pid_t pid : readPids(pidFile)) EXPECT_FALSE(processExists(pid)) << "pid " << pid;
    }
}

// The player floods its standard error before each reply. If the referee did not keep draining the
// pipe, the player would block on writing and lose on time.
TEST_F(RefereePlayerHandling, StandardErrorGoesToAFilePerGame) {
    const fs::path pidFile = dir_ / "pids.txt";
    std::ostringstream out;
    ASSERT_EQ(runMatch(settingsFor(std::string(REFEREE_FAKE_PLAYER) + " spam " + pidFile.string() + " 2"), out), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "out" / "stderr")) {
        const std::string file = entry.path().filename().string();
        // Skips whatever is not a game's file for the fake player, so that other files in the
        // directory do not upset the count.
        if (file.rfind("game-", 0) != 0 || file.find("fake") == std::string::npos) continue;
        ++files;
        // Eight replies, each after 128 KiB of diagnostics: more than a pipe holds.
        EXPECT_EQ(fs::file_size(entry.path()), 8u * 2u * 64u * 1024u);
    }
    // One pair is two games, and each has a file of its own.
    EXPECT_EQ(files, 2);
}

// Runs the real program in a separate process, because the signal has to end the referee and not
// the test.
TEST_F(RefereePlayerHandling, InterruptingTheRefereeTakesItsPlayersWithIt) {
    const fs::path pidFile = dir_ / "pids.txt";
    const std::string playerA = std::string(REFEREE_FAKES_DIR) + "/never_ready.sh " + pidFile.string();
    const pid_t referee = ::fork();
    ASSERT_GE(referee, 0);
    // The child turns into the referee. Should that fail it leaves through _exit, so the copy does
    // not go on running the tests. The 60 second ready timeout outlasts the 10 second wait below,
    // so the signal arrives while the referee is still waiting for its player.
    if (referee == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::execl(REFEREE_BINARY, REFEREE_BINARY, "--player-a", playerA.c_str(), "--player-b", "builtin:draw",
                "--ready-timeout-ms", "60000", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the player and its own child are running.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (readPids(pidFile).size() < 2 && std::chrono::steady_clock::now() < giveUp) ::usleep(10 * 1000);
    const std::vector<pid_t> pids = readPids(pidFile);
    // The script and the child it started. If either is missing there would be nothing to prove,
    // and the test stops here.
    ASSERT_EQ(pids.size(), 2u);
    ::kill(referee, SIGINT);
    int status = 0;
    // Blocks until the referee has ended, so the processes are looked for after its cleanup and
    // not during it.
    ASSERT_EQ(::waitpid(referee, &status, 0), referee);
    // The referee must die of SIGINT itself and not exit with a status of its own, so that a
    // calling shell can tell it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    for (pid_t pid : pids) EXPECT_FALSE(processExists(pid)) << "pid " << pid;
}

}  // namespace
}  // namespace Pebblon::Referee
