/*
 * Runs one game between two JSON seats and returns its record. `handshake` starts both seats and
 * exchanges the opening messages, playShot repeats until the state holds a result or a side fails,
 * and `conclude` tells both sides how it ended, whichever way that was. A fault is entered in the
 * record by `fail`, whose false is passed up through the callers and stops the game. state_,
 * lastMove_ and timeLeft_ carry the game from one shot to the next, and a side's index is its team
 * number throughout.
 */
#include "referee/protocol/json/json_game.h"

#include <cmath>

#include "referee/protocol/json/json_messages.h"
#include "referee/protocol/json/server_game_flow.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

// The servers' words for a game lost by a fault they know; the others are
// the referee's own.
const char* resultReason(Termination t) {
    switch (t) {
        case Termination::Normal: return "score";
        case Termination::Time: return "time_limit";
        case Termination::Concede: return "concede";
        default: return terminationName(t);
    }
}

class JsonGameRunner {
public:
    JsonGameRunner(JsonSeat& team0, JsonSeat& team1, const GameSettings& settings, uint64_t seed,
                   const GameFiles& files, const std::optional<StartPosition>& start)
        : seats_{&team0, &team1}, settings_(settings), files_(files), began_(Clock::now()), thrower_(settings_, seed) {
        record_.names = {team0.name(), team1.name()};
        record_.seed = seed;
        record_.settings = settings;
        record_.start = start;
        // Ends count from 0: 8 regular ends and a cap of 1 extra end give 8 + 1 - 1 = 8, the ninth
        // end, unless SERVER_LAST_END is lower.
        lastEnd_ = std::min(SERVER_LAST_END, settings.ends + settings.extraEndsCap - 1);
        state_ = startingServerState(settings.ends, start, std::nullopt);
        if (start) record_.firstHammerSide = start->hammer;
        timeLeft_ = {settings.startingClockMs(0), settings.startingClockMs(1)};
    }

    GameRecord run() {
        // A failed handshake skips the shots but not `conclude`, so seats already started still
        // get the closing messages and are finished.
        if (handshake())
            while (!state_.result && playShot()) {}
        conclude();
        // The record is moved out, so a runner plays one game only.
        return std::move(record_);
    }

private:
    // Times are milliseconds since the runner was made. A side of -1 marks a line meant for both
    // teams.
    void log(int side, bool fromEngine, std::string_view text) {
        record_.messages.push_back({std::chrono::duration<double, std::milli>(Clock::now() - began_).count(), side,
                                    fromEngine, std::string(text)});
    }

    bool fail(int side, Termination reason, std::string problem) {
        record_.lose(side, reason, std::move(problem));
        return false;
    }

    bool sendTo(int side, const std::string& line) {
        const Termination t = seats_[side]->send(line);
        return t == Termination::Normal || fail(side, t, "could not receive a message");
    }

    // Sends `line` to `side` and reads the message of kind `cmd` it answers with.
    std::optional<Json> ask(int side, const std::string& line, const char* cmd) {
        log(side, false, line);
        if (!sendTo(side, line)) return std::nullopt;
        const JsonReply r = seats_[side]->await(Clock::now() + std::chrono::milliseconds(settings_.readyTimeoutMs));
        // Logged before the failure is looked at, so that the record also has the entry of a reply
        // that lost the game.
        log(side, true, r.line);
        if (r.failure != Termination::Normal) {
            fail(side, r.failure, std::string(cmd) + ": " + r.problem);
            return std::nullopt;
        }
        std::string problem;
        std::optional<Json> message = readClientMessage(r.line, cmd, &problem);
        // The loss is already recorded when the empty message is returned; callers only have to
        // stop.
        if (!message) fail(side, Termination::Illegal, problem);
        return message;
    }

    bool handshake() {
        // Both seats are started before either gets a message, and each has the full timeout to
        // itself. If side 0 does not start, side 1 is not tried.
        for (int side = 0; side < 2; ++side) {
            std::string problem;
            const auto connectBy = Clock::now() + std::chrono::milliseconds(settings_.readyTimeoutMs);
            const Termination t = seats_[side]->start(files_.stderrPaths[side], connectBy, &problem);
            if (t != Termination::Normal) return fail(side, t, "could not start: " + problem);
        }
        const std::string gameId = std::to_string(record_.seed);
        for (int side = 0; side < 2; ++side) {
            const std::optional<Json> dcOk = ask(side, jsonDcMessage(gameId), "dc_ok");
            if (!dcOk) return false;
            if (!dcOk->value("name", Json()).is_string())
                return fail(side, Termination::Illegal, "dc_ok without a name");
        }
        for (int side = 0; side < 2; ++side) {
            const std::optional<Json> readyOk = ask(side, jsonIsReadyMessage(side, settings_, thrower_), "ready_ok");
            if (!readyOk) return false;
            std::string problem;
            const auto order = playerOrderOf(*readyOk, &problem);
            if (!order) return fail(side, Termination::Illegal, "bad player order: " + problem);
            // Kept for the whole game: playShot looks up here which player throws each stone.
            playerOrder_[side] = *order;
        }
        const std::string newGame = jsonNewGameMessage(record_.names);
        log(-1, false, newGame);
        return sendTo(0, newGame) && sendTo(1, newGame);
    }

    // Both teams get every update; the one to move gets it last, and its clock starts then.
    bool sendUpdate(int mover) {
        // Both seats are checked before anything is sent. A move written ahead of its update would
        // otherwise be taken for the answer to it.
        for (int side = 0; side < 2; ++side) {
            const std::string early = seats_[side]->takeUnsolicited();
            if (!early.empty()) {
                log(side, true, early);
                return fail(side, Termination::Illegal, "a message out of turn");
            }
        }
        for (int side = 0; side < 2; ++side)
            state_.thinkingTimeRemaining[side] = static_cast<double>(timeLeft_[side]) / 1000.0;
        const std::string update = jsonUpdateMessage(state_, mover, lastMove_);
        log(-1, false, update);
        return sendTo(1 - mover, update) && sendTo(mover, update);
    }

    bool playShot() {
        // With 8 regular ends, ends 0 to 7 share the starting budget and end 8 is the first to
        // reset it. clockResetEnd_ starts at -1, which matches no end.
        if (state_.shot == 0 && state_.end >= settings_.ends && clockResetEnd_ != state_.end) {
            // Each extra end starts on a fresh budget; time left over is lost.
            timeLeft_ = {settings_.extraEndTimeMs, settings_.extraEndTimeMs};
            clockResetEnd_ = state_.end;
        }
        const int side = teamOfSlot(state_.shot, state_.hammer);
        if (!sendUpdate(side)) return false;
        // Taken once both updates are out, so the time spent sending to the other team is not
        // charged to the mover.
        const Clock::time_point asked = Clock::now();
        const JsonReply r =
            seats_[side]->await(asked + std::chrono::milliseconds(timeLeft_[side] + settings_.timeMarginMs));
        log(side, true, r.line);
        ShotRecord shot;
        shot.end = state_.end;
        shot.shot = state_.shot;
        shot.side = side;
        shot.thinkMs = std::chrono::duration<double, std::milli>(r.completedAt - asked).count();
        // Added before the failure check, so a wait that ran out counts as time used too.
        record_.timeUsedMs[side] += shot.thinkMs;
        if (r.failure != Termination::Normal) return fail(side, r.failure, r.problem);
        std::string problem;
        const std::optional<Json> message = readClientMessage(r.line, "move", &problem);
        if (!message) return fail(side, Termination::Illegal, problem);
        const std::optional<ServerMove> move = serverMoveFromJson(message->value("move", Json()), &problem);
        if (!move) return fail(side, Termination::Illegal, problem);
        if (move->concede) return fail(side, Termination::Concede, "conceded");
        // The deadline given to `await` is not enough: a built-in seat ignores it and thinks
        // inside the call, so a late move can still arrive as a normal reply. With 5000 ms left
        // and a margin of 100, a move after 5060 ms stands and leaves a clock of 0, while one
        // after 5101 ms loses.
        if (shot.thinkMs > static_cast<double>(timeLeft_[side] + settings_.timeMarginMs))
            return fail(side, Termination::Time, "moved after its time ran out");
        // The servers keep whole milliseconds.
        timeLeft_[side] = std::max<int64_t>(0, timeLeft_[side] - static_cast<int64_t>(std::ceil(shot.thinkMs)));

        shot.asked = recordShotFromServer(move->shot);
        // `play` works on a copy, because the last move is described from the position before the
        // throw and state_ must not change until the end.
        const EndStones before = state_.stones;
        EndStones stones = before;
        thrower_.play(shot, playerOrder_[side][throwingTurn(shot.shot)], stones, settings_.trajectory);
        // Set after the deduction, so the record shows both clocks as they stand after this move.
        shot.timeLeftMs = timeLeft_;
        lastMove_ = jsonLastMove(shot, before, state_.hammer, settings_.trajectory);
        // The paths go only now, after the last move has been built from the shot that holds them.
        if (!settings_.recordPaths) shot.paths.reset();
        record_.shots.push_back(shot);
        if (shot.shot == STONES_PER_END - 1) {
            // state_ still has the stones from before the last throw, so the end is scored on a
            // copy with the final ones. The record wants one number seen from team 0: two points
            // for team 1 give 0 - 2 = -2. This has to precede the advance below, after which end
            // and hammer may be those of the next end.
            ServerState ended = state_;
            ended.stones = stones;
            const std::array<int, 2> scored = serverEndScore(ended, settings_.profile.physics);
            record_.ends.push_back({state_.end, 1 - state_.hammer, scored[0] - scored[1], stones});
        }
        advanceServerState(state_, stones, settings_.profile.physics, settings_.ends, lastEnd_,
                           settings_.alwaysExtraEnds);
        return true;
    }

    void conclude() {
        record_.total = serverTotals(state_);
        // Only a game without a fault takes its winner from the state; otherwise the one in the
        // record stands. -1 means there is none, and the reason below becomes "draw".
        if (record_.termination == Termination::Normal) { record_.winner = state_.result ? state_.result->winner : -1; }
        state_.result =
            ServerGameResult{record_.winner, record_.termination == Termination::Normal && record_.winner < 0
                                                 ? "draw"
                                                 : resultReason(record_.termination)};
        // The clocks were last copied before the final shot was thought about, so the closing
        // update needs them again.
        for (int side = 0; side < 2; ++side)
            state_.thinkingTimeRemaining[side] = static_cast<double>(timeLeft_[side]) / 1000.0;
        const std::string final = jsonUpdateMessage(state_, -1, lastMove_);
        log(-1, false, final);
        // What `send` returns is ignored here: a seat may already be gone, the result is settled,
        // and the other side must still be told.
        for (JsonSeat* seat : seats_) seat->send(final);
        log(-1, false, jsonGameOverMessage());
        for (JsonSeat* seat : seats_) seat->send(jsonGameOverMessage());
        for (JsonSeat* seat : seats_) seat->finish();
    }

    // Not owned; both seats must outlive the runner.
    std::array<JsonSeat*, 2> seats_;
    GameSettings settings_;
    GameFiles files_;
    Clock::time_point began_;
    // Built from settings_ and so declared after it: members are initialised in the order of their
    // declaration.
    ShotThrower thrower_;
    GameRecord record_;
    ServerState state_;
    Json lastMove_;  // null before the first shot
    std::array<std::array<int, THROWERS_PER_SIDE>, 2> playerOrder_{};
    std::array<int64_t, 2> timeLeft_{};
    int lastEnd_ = SERVER_LAST_END;
    int clockResetEnd_ = -1;
};

}  // namespace

GameRecord playJsonGame(JsonSeat& team0, JsonSeat& team1, const GameSettings& settings, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start) {
    return JsonGameRunner(team0, team1, settings, seed, files, start).run();
}

}  // namespace Pebblon::Referee
