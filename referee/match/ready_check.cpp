/*
 * Tries out a player once and returns nothing on success or a one-line problem. Both checks pass
 * their conversation as a lambda to probeWithStderr, which chooses the standard error file, runs
 * the lambda and adds the file's first lines to any problem. The lambda must end the player before
 * it returns, because the file is read, and a temporary one removed, straight afterwards.
 */
#include "referee/match/ready_check.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "referee/protocol/json/json_messages.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

constexpr int STDERR_LINES_SHOWN = 3;
constexpr size_t STDERR_LINE_CHARS = 200;

}  // namespace

std::string firstStderrLines(const std::string& path) {
    if (path.empty()) return {};
    std::ifstream in(path);
    std::string joined, line;
    // The loop header has no increment: blank lines are skipped without using up one of the three
    // places. A file that cannot be opened fails the first getline and gives an empty result.
    for (int shown = 0; shown < STDERR_LINES_SHOWN && std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A line of 250 characters becomes its first 200 plus "...", which keeps the joined
        // message short.
        if (line.size() > STDERR_LINE_CHARS) line = line.substr(0, STDERR_LINE_CHARS) + "...";
        joined += (joined.empty() ? "" : " | ") + line;
        ++shown;
    }
    return joined;
}

namespace {

// Runs `probe` with a file for the player's standard error (a temporary one
// when `stderrPath` is empty) and adds the file's first lines to a problem.
template <class Probe>
std::optional<std::string> probeWithStderr(const std::string& name, const std::string& stderrPath, Probe probe) {
    const bool temporary = stderrPath.empty();
    // The process id keeps referees running at the same time from sharing a file.
    const std::string path = temporary ? (fs::temp_directory_path() /
                                          ("pebblon-referee-ready-" + std::to_string(::getpid()) + "-" + name + ".txt"))
                                             .string()
                                       : stderrPath;
    std::optional<std::string> problem = probe(path);
    if (problem) {
        const std::string diagnostics = firstStderrLines(path);
        if (!diagnostics.empty()) *problem += "; its standard error: " + diagnostics;
    }
    if (temporary) {
        // The overload with an error code does not throw on a failed removal, so the probe's
        // result is still returned.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    return problem;
}

}  // namespace

std::optional<std::string> checkReady(Player& player, std::chrono::milliseconds readyTimeout,
                                      const std::string& stderrPath) {
    return probeWithStderr(player.name(), stderrPath, [&](const std::string& path) {
        std::optional<std::string> problem;
        std::string startProblem;
        if (player.start(path, &startProblem) != Termination::Normal) {
            problem = "could not start: " + startProblem;
        } else if (player.send(isReadyMessage()) != Termination::Normal) {
            // The write failed because it is already gone; await says how it ended.
            const Reply r = player.await(ReplyKind::ReadyOk, Clock::now());
            problem = "ISREADY: " + (r.problem.empty() ? std::string("could not receive it") : r.problem);
        } else {
            // The deadline is taken only now, so time spent in start() does not count against the
            // player's answer.
            const Reply r = player.await(ReplyKind::ReadyOk, Clock::now() + readyTimeout);
            if (r.failure == Termination::Time)
                problem = "no READYOK within " + std::to_string(readyTimeout.count()) + " ms";
            else if (r.failure != Termination::Normal) problem = "ISREADY: " + r.problem;
        }
        // Runs on every branch, even after a failed start, so finish() has to cope with a player
        // that is not running.
        player.finish();
        return problem;
    });
}

std::optional<std::string> checkJsonReady(JsonSeat& seat, std::chrono::milliseconds readyTimeout,
                                          const std::string& stderrPath) {
    return probeWithStderr(seat.name(), stderrPath, [&](const std::string& path) {
        std::optional<std::string> problem;
        std::string why;
        // Starting gets a deadline of its own and the answer below gets a fresh one, so with a
        // timeout of 5000 ms the two together may take about 10 seconds.
        if (seat.start(path, Clock::now() + readyTimeout, &why) != Termination::Normal) {
            problem = "could not start: " + why;
        } else if (seat.send(jsonDcMessage("ready-check")) != Termination::Normal) {
            problem = "dc: could not receive it";
        } else {
            // Arriving in time is not enough: the line must also read as a `dc_ok` message,
            // otherwise the reader's reason becomes the problem.
            const JsonReply r = seat.await(Clock::now() + readyTimeout);
            if (r.failure == Termination::Time)
                problem = "no dc_ok within " + std::to_string(readyTimeout.count()) + " ms";
            else if (r.failure != Termination::Normal) problem = "dc: " + r.problem;
            else if (!readClientMessage(r.line, "dc_ok", &why)) problem = "dc: " + why;
        }
        seat.finish();
        return problem;
    });
}

}  // namespace Pebblon::Referee
