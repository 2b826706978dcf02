// The server going away: the player's input closing at any point of the
// conversation, also while it decides, and its output closing under it. In
// every case the player ends normally, with whole replies only and with its
// match summary, and is never killed by SIGPIPE.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "client/text/command_loop.h"
#include "client/process_setup.h"
#include "loop_harness.h"
#include "tests/client/player_binary.h"

namespace Pebblon {
namespace {

using Testing::msg;
using Testing::runLoop;

constexpr char ZERO_SHOT_REPLY[] = "BESTSHOT -3.100000 -26.900000 0";

// A game as a server sends it; each read notes the replies it asks for.
struct Read {
    std::string bytes;
    std::vector<std::string> replies;
};

std::vector<Read> conversation() {
    std::string position = "POSITION";
    for (int i = 0; i < 32; ++i) position += i < 4 ? " 2.5" : " 0";
    return {
        {msg("CONNECTED") + msg("LOGIN OK"), {}},
        {msg("ISREADY"), {"READYOK"}},
        {msg("NEWGAME A B") + msg("SETSTATE 0 0 8"), {}},
        {msg(position) + msg("GO 120000 120000"), {ZERO_SHOT_REPLY}},
        // The server's stream cut inside a message: each part is a message
        // of its own, and "GO 11" is a GO.
        {msg("SETSTATE 2 0 8") + "GO 11", {ZERO_SHOT_REPLY}},
        {msg("0000 120000"), {}},
        {msg("SCORE 1") + msg("TOTALSCORE 1 0"), {}},
        {msg("GAMEOVER WIN") + msg("ISREADY"), {"READYOK"}},
    };
}

TEST(EndOfInput, EveryCutOfAConversationEndsTheLoopWithItsWholeReplies) {
    const std::vector<Read> reads = conversation();
    for (std::size_t cut = 0; cut <= reads.size(); ++cut) {
        std::vector<std::string> blocks;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < cut; ++i) {
            blocks.push_back(reads[i].bytes);
            expected.insert(expected.end(), reads[i].replies.begin(), reads[i].replies.end());
        }
        const auto run = runLoop(blocks);
        EXPECT_EQ(run.result, LOOP_FINISHED) << "input closed after read " << cut;
        EXPECT_EQ(run.replies, expected) << "input closed after read " << cut;
        EXPECT_EQ(run.field.wins[0], cut == reads.size() ? 1 : 0) << "input closed after read " << cut;
    }
}

// The server hangs up (and, with `alsoStopsReading`, closes its reading end
// of our output) while the player is deciding on the GO of
// "SETSTATE 1 0 8", "GO 5 5", "ISREADY", all in one read.
struct HangUp {
    int input;   // the server's end of our input
    int output;  // the server's end of our output
    bool alsoStopsReading;
};

// An engine that makes the server hang up while it decides, and answers
// with the zero shot.
Testing::FixedShotEngine hangingUpEngine(const HangUp& h) {
    Testing::FixedShotEngine engine;
    engine.onDecide = [h] {
        shutdown(h.input, SHUT_WR);
        if (h.alsoStopsReading) close(h.output);
    };
    return engine;
}

void seqpacketPair(int fds[2]) { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0); }

TEST(EndOfInput, InputClosedDuringADecisionStillGetsTheWholeReplyAndTheRestOfTheRead) {
    int in[2], out[2];
    seqpacketPair(in);
    seqpacketPair(out);
    const std::string read = msg("SETSTATE 1 0 8") + msg("GO 5 5") + msg("ISREADY");
    ASSERT_EQ(send(in[1], read.data(), read.size(), 0), static_cast<ssize_t>(read.size()));

    Testing::FixedShotEngine engine = hangingUpEngine(HangUp{in[1], out[1], false});
    ClientField field{};
    field.mySide = -1;
    // Returns only because the loop sees the end of its input after the read.
    EXPECT_EQ(recvCommand(in[0], out[0], engine, field), LOOP_FINISHED);
    shutdown(out[0], SHUT_WR);

    std::vector<std::string> replies;
    char record[256];
    for (ssize_t n; (n = recv(out[1], record, sizeof record, 0)) > 0;) replies.emplace_back(record, n);
    EXPECT_EQ(replies, (std::vector<std::string>{ZERO_SHOT_REPLY, "READYOK"}));
    EXPECT_EQ(field.mySide, 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// Runs the hang-up conversation in a child whose SIGPIPE has its default
// action, as a freshly started player's has; the server stops reading our
// replies while we decide. Returns the child's wait status.
int serverGoneWhileDecidingInAChild(bool prepared) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        if (prepared) prepareProcess();
        // A pipe for the replies: writing to one nobody reads raises SIGPIPE.
        int in[2], out[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, in) != 0 || pipe(out) != 0) _exit(20);
        const std::string read = msg("SETSTATE 1 0 8") + msg("GO 5 5") + msg("ISREADY");
        if (send(in[1], read.data(), read.size(), 0) != static_cast<ssize_t>(read.size())) _exit(21);
        Testing::FixedShotEngine engine = hangingUpEngine(HangUp{in[1], out[0], true});
        ClientField field{};
        field.mySide = -1;
        _exit(recvCommand(in[0], out[1], engine, field) == LOOP_FINISHED ? 0 : 22);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(EndOfInput, AServerThatStopsReadingDoesNotKillThePlayer) {
    const int status = serverGoneWhileDecidingInAChild(true);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The same conversation without the process setting dies of the broken
    // pipe: what the setting protects against really happens here.
    const int unprepared = serverGoneWhileDecidingInAChild(false);
    ASSERT_TRUE(WIFSIGNALED(unprepared));
    EXPECT_EQ(WTERMSIG(unprepared), SIGPIPE);
}

// ---- The real player process ----

using Testing::playerBinary;

struct PlayerRun {
    bool ended = false;  // false: it had to be killed
    int status = 0;
    std::string out, err;
};

// Liveness guard only: generous for a loaded machine, far beyond a normal
// start-up and two short decisions.
constexpr int HANG_LIMIT_MS = 180000;

// Starts the player with SIGPIPE at its default action, writes `input`,
// closes its input, and collects what it writes. A server that has gone
// away is modelled by closing our reading ends before the player starts.
PlayerRun runPlayer(const std::string& input, bool readOutput, bool readErrors) {
    // The input is a stream socket so that writing to a player that already
    // died fails here instead of raising SIGPIPE in the test.
    int in[2], out[2], err[2];
    PlayerRun run;
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    const std::string binary = playerBinary().string();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::signal(SIGPIPE, SIG_DFL);
        execl(binary.c_str(), "pebblon", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!readOutput) close(out[0]);
    if (!readErrors) close(err[0]);
    // Small enough for the socket buffer: never blocks on a busy player.
    EXPECT_EQ(send(in[1], input.data(), input.size(), MSG_NOSIGNAL), static_cast<ssize_t>(input.size()));
    close(in[1]);

    std::vector<pollfd> open;
    if (readOutput) open.push_back({out[0], POLLIN, 0});
    if (readErrors) open.push_back({err[0], POLLIN, 0});
    int waitedMs = 0;
    constexpr int POLL_STEP_MS = 100;
    while (!open.empty() && waitedMs < HANG_LIMIT_MS) {
        if (poll(open.data(), open.size(), POLL_STEP_MS) == 0) waitedMs += POLL_STEP_MS;
        for (std::size_t i = 0; i < open.size();) {
            char buffer[4096];
            ssize_t n = 0;
            if (open[i].revents != 0) n = read(open[i].fd, buffer, sizeof buffer);
            if (n > 0) (open[i].fd == out[0] ? run.out : run.err).append(buffer, n);
            if (open[i].revents != 0 && n <= 0 && !(n < 0 && errno == EINTR)) {
                close(open[i].fd);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    for (; waitedMs < HANG_LIMIT_MS; waitedMs += POLL_STEP_MS) {
        if (waitpid(pid, &run.status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
        usleep(POLL_STEP_MS * 1000);
    }
    if (!run.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
    }
    for (const pollfd& p : open) close(p.fd);
    return run;
}

// Whole replies only, back to back as the player writes them raw.
int wholeBestShots(const std::string& out) {
    static const std::regex replies("(READYOK|BESTSHOT -?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6} [01])*");
    if (!std::regex_match(out, replies)) return -1;
    int n = 0;
    for (std::size_t at = out.find("BESTSHOT"); at != std::string::npos; at = out.find("BESTSHOT", at + 1)) ++n;
    return n;
}

#define REQUIRE_PLAYER_BINARY()                   \
    if (!std::filesystem::exists(playerBinary())) \
    GTEST_SKIP() << "the pebblon target is not built next to the tests: " << playerBinary()

// One won game with the hammer, then the first shot of the next game; the
// input closes right after that GO, while the player is still thinking.
std::string wonGameThenAGo() {
    return msg("ISREADY") + msg("NEWGAME A B") + msg("SETSTATE 1 0 1") + msg("GO 800 800") + msg("SCORE -1") +
           msg("GAMEOVER WIN") + msg("NEWGAME A B") + msg("SETSTATE 0 0 1") + msg("GO 800 800");
}

constexpr char ONE_WIN_WITH_THE_HAMMER[] =
    "b game w : 0 l : 0 dw : 0 dl : 0\n"
    "w game w : 1 l : 0 dw : 0 dl : 0\n"
    "all    w : 1 l : 0 dw : 0 dl : 0\n";

TEST(PlayerProcess, ExitsWithItsSummaryWhenTheServerClosesItsInput) {
    REQUIRE_PLAYER_BINARY();
    struct Case {
        const char* name;
        std::string input;
        const char* readies;  // the replies before the shots
        int shots;
        const char* summary;
    };
    const Case cases[] = {
        {"nothing sent", "", "", 0,
         "b game w : 0 l : 0 dw : 0 dl : 0\nw game w : 0 l : 0 dw : 0 dl : 0\nall    w : 0 l : 0 dw : 0 dl : 0\n"},
        {"closed right after a GO", wonGameThenAGo(), "READYOK", 2, ONE_WIN_WITH_THE_HAMMER},
    };
    for (const Case& c : cases) {
        const PlayerRun run = runPlayer(c.input, true, true);
        ASSERT_TRUE(run.ended) << c.name << ": still running after its input closed";
        ASSERT_TRUE(WIFEXITED(run.status)) << c.name << ": signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << c.name;
        EXPECT_EQ(run.out.rfind(c.readies, 0), 0u) << c.name << ": " << run.out;
        EXPECT_EQ(wholeBestShots(run.out), c.shots) << c.name << ": " << run.out;
        // The summary is the last thing written, after any decision log.
        ASSERT_GE(run.err.size(), std::string(c.summary).size()) << c.name;
        EXPECT_EQ(run.err.substr(run.err.size() - std::string(c.summary).size()), c.summary) << c.name;
    }
}

TEST(PlayerProcess, AServerThatStoppedReadingDoesNotKillIt) {
    REQUIRE_PLAYER_BINARY();
    // Replies to a closed pipe; then also the summary to a closed pipe.
    const PlayerRun noOutput = runPlayer(wonGameThenAGo(), false, true);
    ASSERT_TRUE(noOutput.ended);
    ASSERT_TRUE(WIFEXITED(noOutput.status)) << "killed by signal " << WTERMSIG(noOutput.status);
    EXPECT_EQ(WEXITSTATUS(noOutput.status), 0);
    const std::string summary = ONE_WIN_WITH_THE_HAMMER;
    ASSERT_GE(noOutput.err.size(), summary.size());
    EXPECT_EQ(noOutput.err.substr(noOutput.err.size() - summary.size()), summary);

    const PlayerRun nothingRead = runPlayer(wonGameThenAGo(), false, false);
    ASSERT_TRUE(nothingRead.ended);
    ASSERT_TRUE(WIFEXITED(nothingRead.status)) << "killed by signal " << WTERMSIG(nothingRead.status);
    EXPECT_EQ(WEXITSTATUS(nothingRead.status), 0);
}

}  // namespace
}  // namespace Pebblon
