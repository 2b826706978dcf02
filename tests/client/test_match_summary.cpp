// The match summary: its text, and that the process writes it when the match
// record's life ends, also after the server has gone away.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "client/text/client_field.h"
#include "client/text/command_loop.h"
#include "client/game_limit.h"
#include "client/text/match_summary.h"
#include "client/process_setup.h"
#include "loop_harness.h"

namespace Pebblon {
namespace {

std::string summaryOf(const ClientField& field) {
    std::ostringstream out;
    writeMatchSummary(out, field);
    return out.str();
}

TEST(MatchSummary, NoGamePlayed) {
    EXPECT_EQ(summaryOf(ClientField{}),
              "b game w : 0 l : 0 dw : 0 dl : 0\n"
              "w game w : 0 l : 0 dw : 0 dl : 0\n"
              "all    w : 0 l : 0 dw : 0 dl : 0\n");
}

TEST(MatchSummary, ColumnsBySideAndHammer) {
    ClientField f{};
    f.wins[0] = 3;
    f.wins[1] = 10;
    f.losses[0] = 2;
    f.losses[1] = 1;
    f.draws[0][1] = 4;  // first side, drawn holding the hammer
    f.draws[0][0] = 5;
    f.draws[1][1] = 6;
    f.draws[1][0] = 7;
    EXPECT_EQ(summaryOf(f),
              "b game w : 3 l : 2 dw : 4 dl : 5\n"
              "w game w : 10 l : 1 dw : 6 dl : 7\n"
              "all    w : 13 l : 3 dw : 10 dl : 12\n");
}

struct ChildResult {
    int status;
    std::string stderrText;
};

// Runs the loop on a fresh record in a child process and writes the summary after
// it, as the player's entry point does. `closeOutput` makes every reply fail
// with a broken pipe.
ChildResult runPlayerProcess(const std::string& conversation, int gameLimit, bool closeOutput) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        dup2(err[1], STDERR_FILENO);
        prepareProcess();
        Testing::FixedShotEngine engine;  // every GO is answered with the zero shot
        ClientField field{};
        recvCommand(in[0], out[1], engine, field, gameLimit);
        writeMatchSummary(std::cerr, field);
        std::exit(0);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (closeOutput) close(out[0]);
    EXPECT_EQ(write(in[1], conversation.data(), conversation.size()), static_cast<ssize_t>(conversation.size()));
    close(in[1]);

    ChildResult result{};
    char buffer[1024];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) result.stderrText.append(buffer, n);
    close(err[0]);
    if (!closeOutput) close(out[0]);
    waitpid(pid, &result.status, 0);
    return result;
}

TEST(MatchSummary, CountsEveryGameUpToTheLimit) {
    using Testing::msg;
    // Game 1: we throw first and win. Game 2: we start with the hammer, the
    // opponent steals nothing, we score with it (hammer passes), and draw.
    const std::string conversation = msg("NEWGAME A B") + msg("SETSTATE 0 0 8") + msg("GO 1 1") + msg("GAMEOVER WIN") +
                                     msg("NEWGAME A B") + msg("SETSTATE 1 0 8") + msg("GO 1 1") + msg("SCORE -1") +
                                     msg("GAMEOVER DRAW") + msg("ISREADY");  // after the limit: never read
    const ChildResult child = runPlayerProcess(conversation, 2, false);
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    EXPECT_EQ(child.stderrText,
              "b game w : 1 l : 0 dw : 0 dl : 0\n"
              "w game w : 0 l : 0 dw : 0 dl : 1\n"
              "all    w : 1 l : 0 dw : 0 dl : 1\n");
}

TEST(MatchSummary, ABrokenPipeDoesNotKillThePlayerBeforeItsSummary) {
    using Testing::msg;
    const std::string conversation = msg("ISREADY") + msg("NEWGAME") + msg("GO 1 1") + msg("GAMEOVER LOSE");
    const ChildResult child = runPlayerProcess(conversation, 100, true);
    ASSERT_TRUE(WIFEXITED(child.status)) << "signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    EXPECT_EQ(child.stderrText,
              "b game w : 0 l : 1 dw : 0 dl : 0\n"
              "w game w : 0 l : 0 dw : 0 dl : 0\n"
              "all    w : 0 l : 1 dw : 0 dl : 0\n");
}

}  // namespace
}  // namespace Pebblon
