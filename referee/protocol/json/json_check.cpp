/*
 * Plays the server's part in up to three scripted games against one engine command and reports the
 * outcome step by step. Each game gets a new seat and a fresh state from startAndHandshake, then a
 * scenario, and expectExit sees whether the engine ends. The scenarios share state_, lastMove_ and
 * thrower_, so none may run before the handshake has set them. A failed step ends its game, and
 * the later games are played only if the first went through.
 */
#include "referee/protocol/json/json_check.h"

#include "referee/builtin/builtin_players.h"
#include "referee/protocol/check_steps.h"
#include "referee/protocol/json/json_engine_seat.h"
#include "referee/protocol/json/json_messages.h"
#include "referee/protocol/json/server_game_flow.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr int ENGINE_TEAM = 0;        // throws first in the short game
constexpr int64_t LATE_CLOCK_MS = 1;  // the clock of the game it cannot but lose by time

class JsonChecker {
public:
    JsonChecker(const CheckSettings& settings, std::ostream& out) : settings_(settings), steps_(out) {
        game_.ends = 1;
        game_.profile = {PhysicsModel::Fcv1, RuleSet::FiveRock};
        game_.thinkingTimeMs = settings.clockMs;
        game_.extraEndTimeMs = settings.clockMs;
        game_.recordPaths = false;
    }

    int run() {
        if (steps_.refusedBuiltin(settings_.command)) return steps_.finish();
        if (startAndHandshake("") && playShortGame() && expectExit("after game_over")) {
            // The second and third games do not depend on each other: if the one lost by time
            // fails, the conceded one is still played.
            if (startAndHandshake(" (second game)") && loseByTime()) expectExit("after losing by time");
            if (startAndHandshake(" (third game)") && otherTeamConcedes()) expectExit("after the other team concedes");
        }
        // Destroying the seat shuts down an engine that a failed step left running.
        seat_.reset();
        return finishSteps();
    }

private:
    bool step(const std::string& name, bool passed, const std::string& detail = "") {
        return steps_.step(name, passed, detail);
    }

    int finishSteps() { return steps_.finish(); }

    Clock::time_point readyDeadline() const {
        return Clock::now() + std::chrono::milliseconds(settings_.readyTimeoutMs);
    }

    // Sends `line` and wants a message `cmd` back before `deadline`.
    std::optional<Json> ask(const std::string& name, const std::string& line, const char* cmd,
                            Clock::time_point deadline) {
        if (seat_->send(line) != Termination::Normal) return fail(name, "could not send to it");
        const JsonReply r = seat_->await(deadline);
        if (r.failure != Termination::Normal)
            return fail(name, std::string(terminationName(r.failure)) + ": " + r.problem);
        std::string problem;
        std::optional<Json> message = readClientMessage(r.line, cmd, &problem);
        if (!message) return fail(name, problem);
        return message;
    }

    // Reports the step as failed and returns an empty optional, so `ask` can do both in one
    // return. Its callers then just leave; reporting again would list the same failure twice.
    std::optional<Json> fail(const std::string& name, const std::string& why) {
        step(name, false, why);
        return std::nullopt;
    }

    // `which` is empty for the first game and names the later ones. Passed steps are reported only
    // for the first; a later handshake shows up only when it fails.
    bool startAndHandshake(const std::string& which) {
        seat_ = std::make_unique<JsonEngineSeat>(settings_.command, "checked", PlayerSettings{});
        std::string problem;
        const std::string connect = "connects to its port within " + std::to_string(settings_.readyTimeoutMs) + " ms";
        if (seat_->start(std::string(), readyDeadline(), &problem) != Termination::Normal)
            return step(connect + which, false, problem);
        if (which.empty()) step(connect, true);
        const std::optional<Json> dcOk = ask("dc_ok" + which, jsonDcMessage("check"), "dc_ok", readyDeadline());
        if (!dcOk) return false;
        if (!dcOk->value("name", Json()).is_string()) return step("dc_ok" + which, false, "no name");
        if (which.empty()) step("dc_ok with a name", true);
        // Made before `is_ready`, whose message is built from it. The seed is the same for each
        // game.
        thrower_ = std::make_unique<ShotThrower>(game_, 1);
        const std::optional<Json> readyOk =
            ask("ready_ok" + which, jsonIsReadyMessage(ENGINE_TEAM, game_, *thrower_), "ready_ok", readyDeadline());
        if (!readyOk) return false;
        if (!playerOrderOf(*readyOk, &problem)) return step("ready_ok" + which, false, problem);
        if (which.empty()) step("ready_ok with a player order", true);
        // Without this reset, the result and stones of the game before would go out with the next
        // game's first update. An end not yet played has no score, which is not the same as a
        // score of 0.
        state_ = ServerState{};
        state_.scores[0].assign(game_.ends, std::nullopt);
        state_.scores[1].assign(game_.ends, std::nullopt);
        lastMove_ = nullptr;
        return seat_->send(jsonNewGameMessage({"checked", "checker"})) == Termination::Normal ||
               step("new_game" + which, false, "could not send it");
    }

    void sendUpdate(int nextTeam, int64_t engineClockMs) {
        // By team: the engine is team 0, so its clock comes first. The checker's own clock does
        // not run down.
        state_.thinkingTimeRemaining = {engineClockMs / 1000.0, settings_.clockMs / 1000.0};
        seat_->send(jsonUpdateMessage(state_, nextTeam, lastMove_));
    }

    void throwShot(const Shot& asked) {
        ShotRecord shot;
        shot.shot = state_.shot;
        shot.side = teamOfSlot(state_.shot, state_.hammer);
        shot.asked = asked;
        // `play` changes the stones it is given, while the last move is described from the
        // position before the throw, so both are kept.
        const EndStones before = state_.stones;
        EndStones stones = before;
        thrower_->play(shot, throwingTurn(shot.shot), stones);
        lastMove_ = jsonLastMove(shot, before, state_.hammer, false);
        // This comes last because the shot number and hammer read above belong to the stone just
        // thrown. The last end allowed is ends - 1, which is 0 here, so no extra end follows.
        advanceServerState(state_, stones, game_.profile.physics, game_.ends, game_.ends - 1);
    }

    void endGame(int winner, const char* reason) {
        // The result has to be in the state before the update is sent, as that update carries it.
        // -1 means nobody is to move.
        state_.result = ServerGameResult{winner, reason};
        sendUpdate(-1, settings_.clockMs);
        seat_->send(jsonGameOverMessage());
    }

    // One end against the checker's tee draws: a move for each of its eight stones.
    bool playShortGame() {
        const std::string name = "a move for each of its 8 stones in a one-end game, within " +
                                 std::to_string(settings_.clockMs) + " ms each";
        int64_t clock = settings_.clockMs;
        double slowest = 0.0;
        while (!state_.result) {
            const int team = teamOfSlot(state_.shot, state_.hammer);
            // Looked at before each update, so whatever is found was sent without being asked.
            // Trailing line ends are stripped first, and a stray empty line therefore passes.
            std::string early = seat_->takeUnsolicited();
            while (!early.empty() && (early.back() == '\n' || early.back() == '\r')) early.pop_back();
            if (!early.empty()) return step("silent while the other team moves", false, "sent " + early.substr(0, 200));
            // The engine is sent the update on the checker's turns too, but an answer is awaited
            // only on its own.
            sendUpdate(team, clock);
            if (team != ENGINE_TEAM) {
                throwShot(*builtinShot("builtin:draw", game_.profile, state_.stones, state_.shot));
                continue;
            }
            const Clock::time_point asked = Clock::now();
            const JsonReply r = seat_->await(asked + std::chrono::milliseconds(clock + settings_.marginMs));
            const double ms = std::chrono::duration<double, std::milli>(r.completedAt - asked).count();
            if (r.failure != Termination::Normal)
                return step(name, false, std::string(terminationName(r.failure)) + ": " + r.problem);
            std::string problem;
            const std::optional<Json> message = readClientMessage(r.line, "move", &problem);
            const std::optional<ServerMove> move =
                message ? serverMoveFromJson(message->value("move", Json()), &problem) : std::nullopt;
            // Covers both a reply that is no move message and a move that cannot be read: in the
            // first case `move` stays empty and `problem` already holds the reason.
            if (!move) return step(name, false, problem);
            if (move->concede) return step(name, false, "conceded");
            // The margin lengthens the wait but is not added to the clock. Fractions are dropped:
            // from 5000 ms, a move after 1200.7 ms leaves 3800.
            clock -= static_cast<int64_t>(ms);
            slowest = std::max(slowest, ms);
            throwShot(recordShotFromServer(move->shot));
        }
        step(name, true, "slowest " + std::to_string(static_cast<long long>(slowest)) + " ms");
        // Reported once for the whole game, since a single early message would have returned
        // above.
        step("silent while the other team moves", true);
        endGame(state_.result->winner, state_.result->reason.c_str());
        return true;
    }

    // Its first move is due at once: too late, whatever it does.
    bool loseByTime() {
        sendUpdate(ENGINE_TEAM, LATE_CLOCK_MS);
        // The reply is thrown away, so the game is lost by time even if a move arrives within the
        // millisecond.
        seat_->await(Clock::now() + std::chrono::milliseconds(LATE_CLOCK_MS));
        endGame(1 - ENGINE_TEAM, "time_limit");
        return true;
    }

    // The checker has the first stone this time and concedes it.
    bool otherTeamConcedes() {
        // The team without the hammer throws first, so this makes it the checker's turn at stone
        // 0. No shot is played: the first update of this game already carries the result.
        state_.hammer = ENGINE_TEAM;
        endGame(ENGINE_TEAM, "concede");
        return true;
    }

    bool expectExit(const std::string& when) {
        const std::string name =
            "closes the connection and exits within " + std::to_string(settings_.graceMs) + " ms " + when;
        // The wait must come before `finish`, which shuts the engine down and lets go of it;
        // awaitExit would then find no child and report a clean exit.
        const ExitState state = seat_->awaitExit(std::chrono::milliseconds(settings_.graceMs));
        seat_->finish();
        switch (state.kind) {
            case ExitKind::ExitedCleanly: return step(name, true);
            case ExitKind::ExitedWithError: return step(name, false, "exit status " + std::to_string(state.code));
            case ExitKind::Signalled: return step(name, false, "killed by signal " + std::to_string(state.code));
            case ExitKind::Running: return step(name, false, "still running");
        }
        return false;
    }

    // Held by reference, so the caller's settings must outlive the checker.
    const CheckSettings& settings_;
    CheckSteps steps_;
    GameSettings game_;
    std::unique_ptr<JsonEngineSeat> seat_;
    std::unique_ptr<ShotThrower> thrower_;
    ServerState state_;
    Json lastMove_;
};

}  // namespace

int runJsonCheck(const CheckSettings& settings, std::ostream& out) { return JsonChecker(settings, out).run(); }

}  // namespace Pebblon::Referee
