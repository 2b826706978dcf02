/*
 * Runs both sides of one hosted game: turns the game's state into the JSON the clients see, and
 * waits for their answers. open must come first, since it sets the log that store writes to and
 * puts up the opening state. After that stateStored and endScored publish states, requestSetup and
 * requestShot collect answers, and shotPlayed adds what was thrown to the shot that the next store
 * hands over. The waits go in short slices, so that an engine's exit or a closed server can end
 * them before the deadline.
 */
#include "referee/protocol/http/http_seats.h"

#include "referee/builtin/builtin_players.h"
#include "referee/rules/end_flow.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

// While a side is awaited, how often its engine is looked at.
constexpr std::chrono::milliseconds WATCH_SLICE{100};

double seconds(int64_t ms) { return static_cast<double>(ms) / 1000.0; }

}  // namespace

HttpState HttpSeats::stateOf(const GameView& game, std::optional<int> winner) const {
    const GameState& g = game.state;
    const GameSettings& settings = game.settings();
    HttpState s;
    s.winner = winner;
    // While an end is scored its shot is past the last stone.
    const bool endFinished = g.shot >= deliveriesPerEnd(settings.profile);
    s.end = g.end;
    s.delivered = g.shot;
    s.hammer = g.hammer;
    if (!endFinished && !winner) s.next = teamOfSlot(g.shot, g.hammer);
    // Ends count from 0, so with 8 ends, end 8 is the first extra one. From there timeLeftMs holds
    // the extra pool, and the regular time shown is the value kept in regularLeft_; before that
    // the extra pool is shown full.
    const bool extra = g.end >= settings.ends;
    for (int team = 0; team < 2; ++team) {
        s.remaining[team] = extra ? regularLeft_[team] : seconds(g.timeLeftMs[team]);
        s.extraRemaining[team] = extra ? seconds(g.timeLeftMs[team]) : seconds(settings.extraEndTimeMs);
        s.score[team].assign(static_cast<size_t>(settings.ends) + 1, 0);
    }
    // A score is positive for team 0 and negative for team 1, so -2 adds 0 and 2. The extra ends
    // add up in the last entry: with 8 ends, ends 8 and 9 both go to entry 8.
    for (size_t end = 0; end < g.endScores.size(); ++end) {
        const int score = g.endScores[end];
        const size_t entry = std::min(end, static_cast<size_t>(settings.ends));
        s.score[0][entry] += std::max(score, 0);
        s.score[1][entry] += std::max(-score, 0);
    }
    s.lastMove = lastMove_;
    s.stones = g.stones;
    if (g.mixedDoubles)
        s.mixedDoubles = HttpMixedDoubles{g.mixedDoubles->chooser, settings.profile.positionedStonesPattern,
                                          g.mixedDoubles->powerPlays, g.setupDue()};
    return s;
}

void HttpSeats::store(const HttpState& state) {
    const Json json = httpStateJson(state);
    log_->add(-1, false, json.dump());
    // While a setup is due no one is named as next to shoot; the team that must set up the end is
    // passed instead.
    const bool setupDue = state.mixedDoubles && state.mixedDoubles->setupDue && !state.winner;
    match_.storeState(json, state.end, setupDue ? std::nullopt : state.next, state.winner.has_value(), shot_,
                      setupDue ? std::optional<int>(state.mixedDoubles->endSetupTeam) : std::nullopt);
    // The shot goes out with one state only; without this the next end's opening would repeat it.
    shot_ = Json();
    if (state.winner) winnerStored_ = true;
}

// Looks without waiting. A side with no process, built-in or joined by a client, never counts as
// gone, so a wait for it ends by an answer, the deadline or a closed server.
std::optional<std::string> HttpSeats::engineGone(int side) const {
    ChildProcess* child = sides_[side].child;
    if (!child) return std::nullopt;
    const ExitState exit = child->exitState(std::chrono::milliseconds(0));
    if (exit.kind == ExitKind::Running) return std::nullopt;
    return exit.kind == ExitKind::Signalled ? "killed by signal " + std::to_string(exit.code)
                                            : "exited with status " + std::to_string(exit.code);
}

SeatOutcome HttpSeats::open(const GameView& game, GameLog& log) {
    log_ = &log;
    for (int team = 0; team < 2; ++team) regularLeft_[team] = seconds(game.state.timeLeftMs[team]);
    // The opening state is there before anyone joins; the first replay restarts its clock.
    store(stateOf(game, std::nullopt));
    openingStored_ = true;
    const Clock::time_point startBy = Clock::now() + std::chrono::milliseconds(game.settings().readyTimeoutMs);
    for (;;) {
        if (match_.awaitStart(std::min(startBy, Clock::now() + WATCH_SLICE))) return std::nullopt;
        if (match_.closed()) return SeatFault{0, Termination::Disconnect, "the server closed"};
        // An exit counts here only for a side that is not ready; one that leaves after joining is
        // noticed when its setup or shot is awaited.
        for (int side = 0; side < 2; ++side)
            if (const std::optional<std::string> gone = engineGone(side); gone && !match_.ready(side))
                return SeatFault{side, Termination::Crash, "ended before it joined the match: " + *gone};
        // Names side 1 only when side 0 is ready; when neither came, side 0 takes the fault.
        if (Clock::now() >= startBy) return SeatFault{match_.ready(0) ? 1 : 0, Termination::Time, NEVER_JOINED};
    }
}

SeatOutcome HttpSeats::stateStored(const GameView& game) {
    // Stops at the first extra end, when timeLeftMs turns to the extra pool and would overwrite
    // the regular time left.
    if (game.state.end < game.settings().ends)
        for (int team = 0; team < 2; ++team) regularLeft_[team] = seconds(game.state.timeLeftMs[team]);
    // open has already put this state up; storing it again would send it twice.
    if (openingStored_) {
        openingStored_ = false;  // stored when the game opened
        return std::nullopt;
    }
    store(stateOf(game, std::nullopt));
    if (shotsPlayed_ == hooks_.dropStreamsAfterShot) match_.dropStreams();
    return std::nullopt;
}

SetupAnswer HttpSeats::requestSetup(int side, const GameView& game, std::chrono::milliseconds allowed) {
    SetupAnswer answer;
    const MixedDoublesPlay& play = *game.state.mixedDoubles;
    if (!sides_[side].builtin.empty()) {
        answer.asked = builtinSetup(side, game.state.end, game.settings().ends, play.powerPlays);
        return answer;
    }
    // The servers do not charge the setup; the runner still gives up on a side that never makes it.
    const Clock::time_point deadline = Clock::now() + allowed;
    for (;;) {
        // Posted setups are looked for before the engine's exit, so an engine that posts and then
        // ends still has its setup taken.
        if (const std::optional<EndSetup> posted =
                match_.awaitSetup(side, std::min(deadline, Clock::now() + WATCH_SLICE))) {
            answer.asked = *posted;
            log_->add(side, true, std::string("end-setup ") + endSetupName(*posted));
            return answer;
        }
        if (const std::optional<std::string> gone = engineGone(side)) {
            answer.failure = Termination::Crash;
            answer.problem = "ended during the game: " + *gone;
            return answer;
        }
        if (match_.closed() || Clock::now() >= deadline) {
            answer.failure = Termination::Time;
            answer.problem = "did not set up the end before its clock ran out";
            return answer;
        }
    }
}

ShotAnswer HttpSeats::requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) {
    ShotAnswer answer;
    answer.clockStarted = match_.turnStoredAt();
    if (!sides_[side].builtin.empty()) {
        BuiltinTurn turn;
        turn.end = EndContext{game.state.end, game.state.hammer};
        turn.timeLeftMs = game.state.timeLeftMs[side];
        turn.stonesLeft = stonesLeftInGame(game.state.shot, game.state.end, game.settings().ends,
                                           deliveriesPerEnd(game.settings().profile));
        const std::optional<Shot> shot =
            builtinShot(sides_[side].builtin, game.settings().profile, game.state.stones, game.state.shot, turn);
        answer.conceded = !shot;
        // Goes through the wire form and back, so a built-in shot takes the same conversion as a
        // posted one.
        if (shot) answer.shot = shotFromWire(wireFromShot(*shot));
        answer.arrivedAt = Clock::now();
        return answer;
    }
    // Counts from when the state was stored, not from this call: stored at 10.0 s and asked at
    // 10.2 s with 60 s allowed, the time ends at 70.0 s.
    const Clock::time_point deadline = answer.clockStarted + allowed;
    for (;;) {
        if (const std::optional<PostedShot> posted =
                match_.awaitShot(side, std::min(deadline, Clock::now() + WATCH_SLICE))) {
            // The post's own arrival time, so the delay until this loop wakes is not counted.
            answer.arrivedAt = posted->arrivedAt;
            answer.shot = shotFromWire(posted->shot);
            const Json wire = {{"translational_velocity", posted->shot.speed},
                               {"angular_velocity", posted->shot.spin},
                               {"shot_angle", posted->shot.angle}};
            log_->add(side, true, wire.dump());
            shot_ = {{"team", side == 0 ? "team0" : "team1"},
                     {"end_number", game.state.end},
                     {"total_shot_number", game.state.shot},
                     {"requested", wire}};
            return answer;
        }
        answer.arrivedAt = Clock::now();
        if (const std::optional<std::string> gone = engineGone(side)) {
            answer.failure = Termination::Crash;
            answer.problem = "ended during the game: " + *gone;
            return answer;
        }
        if (match_.closed() || answer.arrivedAt >= deadline) {
            answer.failure = Termination::Time;
            answer.problem = "did not shoot before its clock ran out";
            return answer;
        }
    }
}

void HttpSeats::shotPlayed(const GameState&, const ShotRecord& shot) {
    lastMove_ = lastMoveJson(shot.thrown);
    // Null after a built-in side's shot, which records no request, so there is nothing to add to.
    if (shot_.is_object()) shot_["actual"] = lastMove_;
    ++shotsPlayed_;
}

SeatOutcome HttpSeats::endScored(const GameView& game) {
    // The end's final state, the winner on it when the game is decided; the
    // next end's opening follows when the loop stores it.
    const GameSettings& settings = game.settings();
    // The last end is an index: 8 ends and a cap of 2 give 8 + 2 - 1 = 9, unless LAST_END_ALLOWED
    // is lower.
    const EndsToPlay schedule{settings.ends, std::min(LAST_END_ALLOWED, settings.ends + settings.extraEndsCap - 1),
                              settings.alwaysExtraEnds};
    const AfterEnd after = afterEnd(game.state.end, game.record.total, schedule);
    store(stateOf(game, after.over && after.winner >= 0 ? std::optional<int>(after.winner) : std::nullopt));
    return std::nullopt;
}

void HttpSeats::close(const GameView& game) {
    // A game lost by a fault: the state that names the winner tells both sides.
    const GameRecord& r = game.record;
    // Skipped when endScored already stored the winner, so that the deciding state goes out once.
    if (!winnerStored_ && r.winner >= 0) store(stateOf(game, r.winner));
}

}  // namespace Pebblon::Referee
