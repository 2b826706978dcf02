/*
 * Carries a game over the JSON protocol by implementing the Seats callbacks that playSeatedGame is
 * given. `open` has to come first: it sets the log the other steps write to and the player order
 * that `thrower` reads. After that, shotPlayed keeps the description of the last shot, and the
 * next stateStored or `close` sends it along with the state. A side's failure travels back as a
 * SeatFault, and an empty SeatOutcome means all went well.
 */
#include "referee/protocol/json/json_seats.h"

#include "referee/game/game_loop.h"
#include "referee/protocol/json/json_messages.h"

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

}  // namespace

ServerState serverStateOf(const GameView& game) {
    const GameState& s = game.state;
    const int regularEnds = game.settings().ends;
    ServerState state;
    state.end = s.end;
    state.shot = s.shot;
    state.hammer = s.hammer;
    state.stones = s.stones;
    // The servers keep a score for every regular end, none until it is played,
    // and one sum for the extra ends once one is played.
    for (int team = 0; team < 2; ++team) state.scores[team].assign(regularEnds, std::nullopt);
    for (int end = 0; end < static_cast<int>(s.endScores.size()); ++end) {
        const int score = s.endScores[end];
        // A positive score belongs to team 0 and a negative one to team 1, so -2 becomes {0, 2}.
        const std::array<int, 2> byTeam{std::max(score, 0), std::max(-score, 0)};
        for (int team = 0; team < 2; ++team) {
            // With 8 regular ends, index 8 is the first extra end. Extra ends scored 0 and then -1
            // leave sums of 0 and 1; a team that scored nothing still gets a 0 once one is played.
            if (end < regularEnds) state.scores[team][end] = byTeam[team];
            else state.extraEndScore[team] = state.extraEndScore[team].value_or(0) + byTeam[team];
        }
    }
    for (int side = 0; side < 2; ++side)
        state.thinkingTimeRemaining[side] = static_cast<double>(s.timeLeftMs[side]) / 1000.0;
    if (s.over) {
        const GameRecord& r = game.record;
        // No winner counts as a draw only after a normal finish; any other termination keeps its
        // own reason.
        const bool drawn = r.termination == Termination::Normal && r.winner < 0;
        state.result = ServerGameResult{r.winner, drawn ? "draw" : resultReason(r.termination)};
    }
    return state;
}

SeatOutcome JsonSeats::sendTo(int side, const std::string& line) {
    const Termination t = seats_[side]->send(line);
    if (t != Termination::Normal) return SeatFault{side, t, "could not receive a message"};
    return std::nullopt;
}

std::optional<Json> JsonSeats::ask(int side, const std::string& line, const char* cmd, int64_t timeoutMs,
                                   SeatOutcome* fault) {
    // Logged before sending, so that the log shows the message even when the seat could not take
    // it.
    log_->add(side, false, line);
    // Every call overwrites *fault, so it is empty again after a successful send. The reply's time
    // starts only after that.
    if ((*fault = sendTo(side, line))) return std::nullopt;
    const JsonReply r = seats_[side]->await(Clock::now() + std::chrono::milliseconds(timeoutMs));
    // The reply is logged before it is judged, so a line that costs a side the game can be found
    // in the log.
    log_->add(side, true, r.line);
    if (r.failure != Termination::Normal) {
        *fault = SeatFault{side, r.failure, std::string(cmd) + ": " + r.problem};
        return std::nullopt;
    }
    std::string problem;
    std::optional<Json> message = readClientMessage(r.line, cmd, &problem);
    if (!message) *fault = SeatFault{side, Termination::Illegal, problem};
    return message;
}

SeatOutcome JsonSeats::open(const GameView& game, GameLog& log) {
    // Set before anything else, since `ask` writes to the log. Clearing lastMove_ below makes the
    // first update carry a null last_move.
    log_ = &log;
    const GameSettings& settings = game.settings();
    trajectory_ = settings.trajectory;
    lastMove_ = Json();
    // Both seats are started before either gets a message, each with its own full timeout. Here
    // and in the handshake team 0 goes first and the first fault ends the opening, so team 1's is
    // not looked for.
    for (int side = 0; side < 2; ++side) {
        std::string problem;
        const auto connectBy = Clock::now() + std::chrono::milliseconds(settings.readyTimeoutMs);
        const Termination t = seats_[side]->start(files_.stderrPaths[side], connectBy, &problem);
        if (t != Termination::Normal) return SeatFault{side, t, "could not start: " + problem};
    }
    SeatOutcome fault;
    const std::string gameId = std::to_string(game.record.seed);
    for (int side = 0; side < 2; ++side) {
        const std::optional<Json> dcOk = ask(side, jsonDcMessage(gameId), "dc_ok", settings.readyTimeoutMs, &fault);
        if (!dcOk) return fault;
        // The name only has to be a string; it is not kept, and new_game takes its names from the
        // game's record.
        if (!dcOk->value("name", Json()).is_string())
            return SeatFault{side, Termination::Illegal, "dc_ok without a name"};
    }
    for (int side = 0; side < 2; ++side) {
        const std::optional<Json> readyOk =
            ask(side, jsonIsReadyMessage(side, settings, game.thrower), "ready_ok", settings.readyTimeoutMs, &fault);
        if (!readyOk) return fault;
        std::string problem;
        const auto order = playerOrderOf(*readyOk, &problem);
        if (!order) return SeatFault{side, Termination::Illegal, "bad player order: " + problem};
        playerOrder_[side] = *order;
    }
    const std::string newGame = jsonNewGameMessage(game.record.names);
    // Side -1 in the log marks a line meant for both teams, which is entered once.
    log_->add(-1, false, newGame);
    if ((fault = sendTo(0, newGame))) return fault;
    return sendTo(1, newGame);
}

SeatOutcome JsonSeats::stateStored(const GameView& game) {
    for (int side = 0; side < 2; ++side) {
        // This must happen before the update goes out: a line that is already waiting cannot be an
        // answer to it. It counts against either side, the coming mover included.
        const std::string early = seats_[side]->takeUnsolicited();
        if (!early.empty()) {
            log_->add(side, true, early);
            return SeatFault{side, Termination::Illegal, "a message out of turn"};
        }
    }
    const int mover = game.sideToMove();
    const std::string update = jsonUpdateMessage(serverStateOf(game), mover, lastMove_);
    log_->add(-1, false, update);
    if (SeatOutcome fault = sendTo(1 - mover, update)) return fault;
    return sendTo(mover, update);
}

ShotAnswer JsonSeats::requestShot(int side, const GameView&, std::chrono::milliseconds allowed) {
    ShotAnswer answer;
    // The update that names the mover is its request: its clock runs from now.
    answer.clockStarted = Clock::now();
    const JsonReply r = seats_[side]->await(answer.clockStarted + allowed);
    log_->add(side, true, r.line);
    // The time the line was complete as the seat reports it, not the time this method gets to it,
    // so parsing is not part of it.
    answer.arrivedAt = r.completedAt;
    answer.failure = r.failure;
    answer.problem = r.problem;
    if (r.failure != Termination::Normal) return answer;
    const std::optional<Json> message = readClientMessage(r.line, "move", &answer.problem);
    // A message without "move" hands null to serverMoveFromJson, which decides on it. Bad JSON, a
    // wrong cmd and an unusable move all end as Illegal below, with the reason in answer.problem.
    const std::optional<ServerMove> move =
        message ? serverMoveFromJson(message->value("move", Json()), &answer.problem) : std::nullopt;
    if (!move) {
        answer.failure = Termination::Illegal;
        return answer;
    }
    answer.conceded = move->concede;
    answer.shot = recordShotFromServer(move->shot);
    return answer;
}

void JsonSeats::shotPlayed(const GameState& before, const ShotRecord& shot) {
    // The stones and hammer must be those from before the shot: they give the trajectory its start
    // and tell whose stone is in which slot, and the hammer can change when an end is over.
    lastMove_ = jsonLastMove(shot, before.stones, before.hammer, trajectory_);
}

void JsonSeats::close(const GameView& game) {
    const std::string final = jsonUpdateMessage(serverStateOf(game), -1, lastMove_);
    log_->add(-1, false, final);
    // Results of these sends are ignored, so a seat that is gone does not keep the other from
    // hearing the result. `finish` comes last, because it ends the seat's process and both
    // messages must be out by then.
    for (JsonSeat* seat : seats_) seat->send(final);
    log_->add(-1, false, jsonGameOverMessage());
    for (JsonSeat* seat : seats_) seat->send(jsonGameOverMessage());
    for (JsonSeat* seat : seats_) seat->finish();
}

GameRecord playJsonGame(JsonSeat& team0, JsonSeat& team1, const GameSettings& settings, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start) {
    // JsonSeats keeps pointers to the two seats, which must outlive this call, but its own copy of
    // `files`.
    JsonSeats seats(team0, team1, files);
    return playSeatedGame(seats, settings, seed, start);
}

}  // namespace Pebblon::Referee
