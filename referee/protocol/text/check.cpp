/*
 * Tests an external player program by holding a scripted conversation with it and reporting each
 * step. The steps run in order over one process, from readiness through several shots to the end
 * of the game, and the first failure ends the script. Output that arrives when no reply is due is
 * gathered in `stray_` along the way and judged at the end. Only a program that passed the whole
 * script is then tested for exiting when its input closes.
 */
#include "referee/protocol/text/check.h"

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "referee/protocol/check_steps.h"
#include "referee/protocol/text/external_player.h"
#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {
namespace {

// How long the program is watched for output after a message that wants no reply.
constexpr std::chrono::milliseconds QUIET_WATCH{200};
// Ends count from 0, so this is also the index of the first extra end.
constexpr int CHECK_ENDS = 8;  // the game the conversation pretends to play

// A position of fifteen stones, as before the last stone of an end: a few in
// the house, guards, and stones that have left play.
EndStones fifteenStones() {
    const Point places[] = {{2.3, 4.9}, {2.6, 5.4}, {1.9, 4.4}, {2.4, 7.5}, {2.1, 8.2}, {2.8, 3.9},
                            {1.5, 5.6}, {3.2, 6.1}, {2.2, 6.0}, {2.9, 9.5}, {2.0, 3.6}, {3.4, 4.7}};
    EndStones stones{};
    // Twelve places fill slots 0 to 11. Slots 12 to 14 are the stones that have left play, and
    // slot 15 is the one about to be thrown.
    for (int k = 0; k < 15; ++k)
        if (k < static_cast<int>(std::size(places))) stones[k] = {places[k], true};
    return stones;
}

// Good for one run, since the player process and the stray output belong to it. It keeps a
// reference to the settings, which must outlive it.
class Checker {
public:
    Checker(const CheckSettings& settings, std::ostream& out)
        : settings_(settings), steps_(out), player_(settings.command, "checked", PlayerSettings{}) {}

    int run() {
        if (steps_.refusedBuiltin(settings_.command)) return steps_.finish();
        std::string problem;
        if (player_.start(std::string(), &problem) != Termination::Normal) {
            step("start", false, problem);
            return finishSteps();
        }
        const EndStones empty{};
        // The && chain stops at the first failed step, as the later ones build on a conversation
        // still in order. Steps passing `false` bring their own GO: one joins three messages into
        // a single send, the other has to lower-case it. The two extra-end steps send end 8 with 8
        // ends and then with 9, so a program must accept either way of counting.
        bool ok =
            expectReady() && expectQuiet("NEWGAME draws no reply", newGameMessage("checker", "checked")) &&
            expectShot("a shot at shot 0", {positionMessage(empty), setStateMessage(0, 0, CHECK_ENDS)}) &&
            expectShot("a shot at shot 15", {positionMessage(fifteenStones()), setStateMessage(15, 0, CHECK_ENDS)}) &&
            expectQuiet("SCORE draws no reply", scoreMessage(1)) &&
            expectShot("several messages in one read",
                       {positionMessage(empty) + setStateMessage(0, 1, CHECK_ENDS) + go()}, false) &&
            expectShot(
                "lower-case commands",
                {lowerCase(positionMessage(empty)), lowerCase(setStateMessage(1, 1, CHECK_ENDS)), lowerCase(go())},
                false) &&
            expectShot("an extra end, number of ends kept",
                       {positionMessage(empty), setStateMessage(0, CHECK_ENDS, CHECK_ENDS)}) &&
            expectShot("an extra end, number of ends grown",
                       {positionMessage(empty), setStateMessage(0, CHECK_ENDS, CHECK_ENDS + 1)}) &&
            expectQuiet("GAMEOVER draws no reply", gameOverMessage("LOSE"));
        if (ok) expectExit();
        player_.finish();
        return finishSteps();
    }

private:
    // The cast matters because tolower is undefined for a negative char.
    static std::string lowerCase(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    std::string go() const { return goMessage(settings_.clockMs, settings_.clockMs); }

    bool step(const std::string& name, bool passed, const std::string& detail = "") {
        return steps_.step(name, passed, detail);
    }

    // Stray output is reported as a failure even after another step failed, while the passing line
    // appears only when everything else passed.
    int finishSteps() {
        if (!stray_.empty()) step("no output that is not a reply", false, "got \"" + printable(stray_) + "\"");
        else if (steps_.allPassed()) step("no output that is not a reply", true);
        return steps_.finish();
    }

    // Makes raw output fit for a report: at most 80 bytes, NUL shown as \0 and other unprintable
    // bytes as a question mark, so "OK" with a newline shows as "OK?".
    static std::string printable(const std::string& bytes) {
        std::string out;
        for (char c : bytes.substr(0, 80))
            out +=
                c == '\0' ? std::string("\\0") : std::string(1, std::isprint(static_cast<unsigned char>(c)) ? c : '?');
        return out;
    }

    // Output that came while no reply was due.
    void noteStray() { stray_ += player_.takeUnsolicited(); }

    // On false the failed step is already reported, so callers return without reporting it again.
    bool sendAll(const std::string& name, const std::vector<std::string>& messages) {
        for (const std::string& m : messages)
            if (player_.send(m) != Termination::Normal) return step(name, false, "could not send " + printable(m));
        return true;
    }

    bool expectReady() {
        const std::string name = "READYOK within " + std::to_string(settings_.readyTimeoutMs) + " ms";
        if (!sendAll(name, {isReadyMessage()})) return false;
        const Reply r =
            player_.await(ReplyKind::ReadyOk, Clock::now() + std::chrono::milliseconds(settings_.readyTimeoutMs));
        return step(name, r.failure == Termination::Normal, r.problem);
    }

    bool expectQuiet(const std::string& name, const std::string& message) {
        // Earlier output is collected first, so that it is not blamed on this message.
        noteStray();
        if (!sendAll(name, {message})) return false;
        std::this_thread::sleep_for(QUIET_WATCH);
        const std::string extra = player_.takeUnsolicited();
        // Added to the stray output as well, so an unwanted answer fails both this step and the
        // closing one.
        stray_ += extra;
        return step(name, extra.empty(), extra.empty() ? "" : "answered \"" + printable(extra) + "\"");
    }

    // Sends the messages (a GO is added unless `withGo` is false) and wants a
    // well-formed BESTSHOT within the clock.
    bool expectShot(const std::string& name, std::vector<std::string> messages, bool withGo = true) {
        // Takes out what came before, so that an old line is not read as the answer to this
        // question.
        noteStray();
        if (withGo) messages.push_back(go());
        if (!sendAll(name, messages)) return false;
        // Time runs from after the last message is sent, so a slow send is not charged to the
        // program. With a clock of 1000 ms and a margin of 200 ms the reply is due within 1200 ms.
        const Clock::time_point asked = Clock::now();
        const Reply r = player_.await(ReplyKind::BestShot,
                                      asked + std::chrono::milliseconds(settings_.clockMs + settings_.marginMs));
        const double ms = std::chrono::duration<double, std::milli>(r.completedAt - asked).count();
        // Has to come before the tests of the shot, whose values mean something only when a reply
        // was read.
        if (r.failure != Termination::Normal)
            return step(name, false, std::string(terminationName(r.failure)) + ": " + r.problem);
        if (r.conceded) return step(name, false, "CONCEDE instead of a shot");
        // The limit applies to the length of the velocity: vx 3 and vy 4 make 5 m/s.
        const double speed = std::hypot(r.shot.vx, r.shot.vy);
        if (speed > settings_.maxShotSpeed)
            return step(name, false, "speed " + std::to_string(speed) + " m/s is over the limit");
        // Measured again from the completion time, so a reply that finished late fails even if
        // await returned it.
        if (ms > static_cast<double>(settings_.clockMs + settings_.marginMs))
            return step(name, false, "replied after " + std::to_string(static_cast<long long>(ms)) + " ms");
        return step(name, true, "BESTSHOT in " + std::to_string(static_cast<long long>(ms)) + " ms");
    }

    void expectExit() {
        // Collected before the input closes, so that it still counts in finishSteps.
        noteStray();
        const std::string name = "exits within " + std::to_string(settings_.graceMs) + " ms once its input closes";
        const ExitState state = player_.closeInputAndWait(std::chrono::milliseconds(settings_.graceMs));
        switch (state.kind) {
            case ExitKind::ExitedCleanly: step(name, true); break;
            case ExitKind::ExitedWithError: step(name, false, "exit status " + std::to_string(state.code)); break;
            case ExitKind::Signalled: step(name, false, "killed by signal " + std::to_string(state.code)); break;
            // Reported as a failure only; ending the process is left to the finish call in run.
            case ExitKind::Running: step(name, false, "still running"); break;
        }
    }

    const CheckSettings& settings_;
    CheckSteps steps_;
    ExternalPlayer player_;
    std::string stray_;
};

}  // namespace

int runCheck(const CheckSettings& settings, std::ostream& out) { return Checker(settings, out).run(); }

}  // namespace Pebblon::Referee
