/*
 * Runs one game from its opening state to a result, a fault or the closing of the match. The loop
 * waits on the HostedMatch for a shot, charges the side's clock, applies noise and physics,
 * advances the server state and stores the outcome back into the match, which also releases the
 * engine's waiting post. The helpers read the current position from state_, so clocks, records and
 * end scores must be worked out before it is advanced. A fault sets lostBy_ before a state is
 * stored, because that state names the winner to both engines.
 */
#include "referee/protocol/http/hosted_game.h"

#include <cmath>

#include "referee/builtin/builtin_players.h"
#include "referee/physics/server_physics.h"
#include "referee/protocol/http/http_state.h"
#include "referee/protocol/json/server_game_flow.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
using Seconds = std::chrono::duration<double>;

// While a side is awaited, how often its engine is looked at.
constexpr std::chrono::milliseconds WATCH_SLICE{100};
constexpr uint64_t HTTP_THROWER_TAG = 0x6874747074687277ULL;
// Standard games: a team's players throw two of its stones each, in turn
// (the player of the `total_shot_number` / 4).
constexpr int SHOTS_PER_THROWER = STONES_PER_END / HTTP_THROWERS;

class HostedGameRunner {
public:
    HostedGameRunner(HostedMatch& match, const std::array<HostedSide, 2>& sides, const GameSettings& settings,
                     uint64_t seed, GameRecord& record, const std::optional<StartPosition>& start,
                     const HostedGameHooks& hooks)
        : match_(match), sides_(sides), settings_(settings), record_(record), hooks_(hooks),
          began_(Clock::now()) {
        const MatchTerms& terms = match.terms();
        pool_ = {terms.timeLimit, terms.timeLimit};
        extraPool_ = {terms.extraEndTimeLimit, terms.extraEndTimeLimit};
        // End numbers start at 0, so eight ends with a cap of two extra ends give 8 + 2 - 1 = 9 as
        // the last one, unless SERVER_LAST_END is lower.
        lastEnd_ = std::min(SERVER_LAST_END, settings.ends + settings.extraEndsCap - 1);
        state_ = startingServerState(settings.ends, start, 0);
        if (start) record_.firstHammerSide = start->hammer;
        // Each thrower of each team gets a random stream seeded from the game's seed, the team and
        // the thrower's index, so one thrower's draws do not shift another's.
        for (int team = 0; team < 2; ++team)
            for (int t = 0; t < HTTP_THROWERS; ++t)
                streams_[team][t].emplace(mixSeed(seed, HTTP_THROWER_TAG, static_cast<uint64_t>(team),
                                                  static_cast<uint64_t>(t)));
    }

    // The opening state is stored before the wait, because the match cannot start without a stored
    // state. If the start fails, no shot is played, but the totals are still written.
    void play(Clock::time_point startBy) {
        store(Json(), Json());
        if (awaitStart(startBy))
            while (!state_.result && playOneShot()) {}
        record_.total = serverTotals(state_);
        // Only a normal termination takes its winner from the server state, with -1 when there is
        // no result; a fault has already gone through the record's own lose().
        if (record_.termination == Termination::Normal) record_.winner = state_.result ? state_.result->winner : -1;
    }

private:
    void log(int side, bool fromPlayer, std::string text) {
        record_.messages.push_back(
            {std::chrono::duration<double, std::milli>(Clock::now() - began_).count(), side, fromPlayer, std::move(text)});
    }

    // In an eight-end game, end 8 is the first extra one, and from there on poolOf() hands out the
    // separate extra-end pool.
    bool extraEnd() const { return state_.end >= settings_.ends; }
    double& poolOf(int team) { return extraEnd() ? extraPool_[team] : pool_[team]; }

    // Describes the live position or, with `endFinished`, the end just completed. The second case
    // is asked for after state_ has advanced, so it steps the end number back by one, reports the
    // full count of stones, uses the hammer saved before the advance and names no next team.
    HttpState httpState(bool endFinished, const EndStones& stones, const Json& lastMove) const {
        HttpState s;
        if (state_.result && state_.result->winner >= 0) s.winner = state_.result->winner;
        // A loss by fault overrides a winner on points, as when a late last stone also completes
        // the game.
        if (lostBy_ >= 0) s.winner = 1 - lostBy_;
        s.end = endFinished ? state_.end - 1 : state_.end;
        s.delivered = endFinished ? STONES_PER_END : state_.shot;
        s.hammer = endFinished ? finishedHammer_ : state_.hammer;
        if (!endFinished && !s.winner) s.next = teamOfSlot(state_.shot, state_.hammer);
        s.remaining = pool_;
        s.extraRemaining = extraPool_;
        s.lastMove = lastMove;
        s.stones = stones;
        for (int team = 0; team < 2; ++team) {
            s.score[team].clear();
            for (const std::optional<int>& e : state_.scores[team]) s.score[team].push_back(e.value_or(0));
            s.score[team].push_back(state_.extraEndScore[team].value_or(0));
        }
        return s;
    }

    void storeHttp(const HttpState& s, const Json& shot) {
        const Json json = httpStateJson(s);
        log(-1, false, json.dump());
        match_.storeState(json, s.end, s.next, s.winner.has_value(), shot);
    }

    // The state after a shot (or the opening one): two back to back after an end's last stone.
    void store(const Json& lastMove, const Json& shot, const EndStones* endedWith = nullptr) {
        // After an end's last stone the first state shows that end with its final stones and
        // carries the shot. The second opens the next end with a null shot, so the shot is listed
        // only once. When the game is decided there is no next end to open, and the first state
        // stands alone.
        if (endedWith) {
            storeHttp(httpState(true, *endedWith, lastMove), shot);
            if (state_.result || lostBy_ >= 0) return;
            storeHttp(httpState(false, state_.stones, lastMove), Json());
            return;
        }
        storeHttp(httpState(false, state_.stones, lastMove), shot);
    }

    void lose(int side, Termination reason, std::string problem) {
        record_.lose(side, reason, std::move(problem));
        lostBy_ = side;
    }

    // A fault without a shot: the state that names the winner tells both sides.
    bool forfeit(int side, Termination reason, std::string problem) {
        lose(side, reason, std::move(problem));
        store(lastMove_, Json());
        return false;
    }

    // A side without a process to watch never counts as gone. Zero patience makes this a glance,
    // so the loops that call it are not held up.
    std::optional<std::string> engineGone(int side) {
        ChildProcess* child = sides_[side].child;
        if (!child) return std::nullopt;
        const ExitState exit = child->exitState(std::chrono::milliseconds(0));
        if (exit.kind == ExitKind::Running) return std::nullopt;
        return exit.kind == ExitKind::Signalled ? "killed by signal " + std::to_string(exit.code)
                                                : "exited with status " + std::to_string(exit.code);
    }

    bool awaitStart(Clock::time_point startBy) {
        for (;;) {
            // Waiting in slices of at most 100 ms lets the loop notice an engine that has exited
            // long before `startBy`.
            if (match_.awaitStart(std::min(startBy, Clock::now() + WATCH_SLICE))) return true;
            if (match_.closed()) return false;
            for (int side = 0; side < 2; ++side)
                if (const std::optional<std::string> gone = engineGone(side); gone && !match_.ready(side))
                    return forfeit(side, Termination::Crash, "ended before it joined the match: " + *gone);
            if (Clock::now() >= startBy) {
                // Team 0 takes the loss whenever it is not ready, even if team 1 is missing too.
                const int side = match_.ready(0) ? 1 : 0;
                return forfeit(side, Termination::Time, NEVER_JOINED);
            }
        }
    }

    // The shot of `side`, posted or chosen, with when it arrived; none after a fault.
    std::optional<PostedShot> takeShot(int side, Clock::time_point storedAt) {
        if (!sides_[side].builtin.empty()) {
            // A built-in has no deadline here, but its thinking time is charged like an engine's,
            // because the arrival is stamped after the shot is chosen.
            const std::optional<Shot> shot =
                builtinShot(sides_[side].builtin, settings_.profile, state_.stones, state_.shot);
            if (!shot) {
                forfeit(side, Termination::Concede, "conceded");
                return std::nullopt;
            }
            return PostedShot{side, wireFromShot(*shot), Clock::now()};
        }
        // With 10 s in the pool and a 100 ms margin, the wait ends 10.1 s after the state was
        // stored. A shot arriving at 10.05 s is therefore still taken, and playOneShot() then
        // finds the pool below zero and treats it as late.
        const auto deadline = storedAt + std::chrono::duration_cast<Clock::duration>(Seconds(poolOf(side))) +
                              std::chrono::milliseconds(settings_.timeMarginMs);
        for (;;) {
            // The shot is looked for before the engine's exit, so one that was posted just before
            // the process ended still counts.
            if (std::optional<PostedShot> posted = match_.awaitShot(side, std::min(deadline, Clock::now() + WATCH_SLICE)))
                return posted;
            if (match_.closed()) return std::nullopt;
            if (const std::optional<std::string> gone = engineGone(side)) {
                forfeit(side, Termination::Crash, "ended during the game: " + *gone);
                return std::nullopt;
            }
            if (Clock::now() >= deadline) {
                forfeit(side, Termination::Time, "did not shoot before its clock ran out");
                return std::nullopt;
            }
        }
    }

    Shot throwWithNoise(int side, const Shot& asked) {
        // With four shots per thrower, shots 0 to 3 belong to thrower 0 of each team and shots 4
        // to 7 to thrower 1. The cap keeps the index inside the array.
        const int thrower = std::min(state_.shot / SHOTS_PER_THROWER, HTTP_THROWERS - 1);
        const ThrowerNoise noise = match_.config(side).throwers[static_cast<size_t>(thrower)];
        const ServerNoiseSettings server{noise.maxSpeed, noise.speedSigma, noise.angleSigma};
        const DeliveryNoise delivery{settings_.noise, server, settings_.maxShotSpeed, 0,
                                     *streams_[side][static_cast<size_t>(thrower)]};
        return serverPhysics(settings_.profile.physics).deliver(asked, delivery).thrown;
    }

    bool playOneShot() {
        const int side = teamOfSlot(state_.shot, state_.hammer);
        // The deadline in takeShot() and the charge below both count from this one moment, so they
        // measure the same turn.
        const Clock::time_point storedAt = match_.turnStoredAt();
        const std::optional<PostedShot> posted = takeShot(side, storedAt);
        if (!posted) return false;
        const Json wire = {{"translational_velocity", posted->shot.speed},
                           {"angular_velocity", posted->shot.spin},
                           {"shot_angle", posted->shot.angle}};
        log(side, true, wire.dump());
        // Charged from the moment the state was stored to the shot's arrival.
        const double charged = Seconds(posted->arrivedAt - storedAt).count();
        double& pool = poolOf(side);
        pool -= charged;
        // Using up the pool exactly is still in time. A pool that went below zero is set back to
        // 0, so that the record and the stored states show no negative time.
        const bool late = pool < 0.0;
        if (late) pool = 0.0;

        ShotRecord shot;
        shot.end = state_.end;
        shot.shot = state_.shot;
        shot.side = side;
        shot.thinkMs = charged * 1000.0;
        record_.timeUsedMs[side] += shot.thinkMs;
        shot.asked = shotFromWire(posted->shot);
        shot.thrown = throwWithNoise(side, shot.asked);
        const bool paths = settings_.recordPaths;
        ShotPaths recorded;
        // The shot is played as thrown, noise included; the one asked for is only kept beside it
        // in the record.
        const ShotOutcome outcome = playShot(settings_.profile, state_.stones, state_.shot, shot.thrown,
                                             paths ? &recorded : nullptr, EndContext{state_.end, state_.hammer});
        if (paths) shot.paths = std::move(recorded);
        shot.hogViolation = outcome.hogViolation;
        shot.guardZoneFoul = outcome.guardZoneFoul;
        shot.after = outcome.stones;
        // This must come before state_ advances, since poolOf() picks the pool by the current end.
        shot.timeLeftMs = {static_cast<int64_t>(std::llround(poolOf(0) * 1000.0)),
                           static_cast<int64_t>(std::llround(poolOf(1) * 1000.0))};
        record_.shots.push_back(shot);
        lastMove_ = lastMoveJson(shot.thrown);
        const Json shotJson = {{"team", side == 0 ? "team0" : "team1"},
                               {"end_number", state_.end},
                               {"total_shot_number", state_.shot},
                               {"requested", wire},
                               {"actual", lastMove_}};
        // A pool below zero: the opponent wins, yet the late shot is still played into the state.
        if (late) lose(side, Termination::Time, "shot after its clock ran out");
        const bool endsEnd = state_.shot == STONES_PER_END - 1;
        if (endsEnd) {
            // The end is scored on a copy with the final stones while state_ still holds this
            // end's number and hammer. The recorded score is seen from side 0: {0, 2} becomes -2.
            ServerState ended = state_;
            ended.stones = outcome.stones;
            const std::array<int, 2> scored = serverEndScore(ended, settings_.profile.physics);
            record_.ends.push_back({state_.end, 1 - state_.hammer, scored[0] - scored[1], outcome.stones});
            finishedHammer_ = state_.hammer;
        }
        // From here on state_ describes the next turn, so whatever belongs to this shot has to be
        // taken before this call.
        advanceServerState(state_, outcome.stones, settings_.profile.physics, settings_.ends, lastEnd_,
                           settings_.alwaysExtraEnds);
        store(lastMove_, shotJson, endsEnd ? &outcome.stones : nullptr);
        // The count is 1 after the first shot, so the default of -1 never matches, and a set value
        // matches once.
        if (++shotsPlayed_ == hooks_.dropStreamsAfterShot) match_.dropStreams();
        // A late shot ends the loop even though it has been played and stored.
        return !late;
    }

    HostedMatch& match_;
    std::array<HostedSide, 2> sides_;
    const GameSettings& settings_;
    GameRecord& record_;
    HostedGameHooks hooks_;
    Clock::time_point began_;
    ServerState state_;
    std::array<double, 2> pool_{}, extraPool_{};
    std::array<std::array<std::optional<SeededRandom>, HTTP_THROWERS>, 2> streams_;
    Json lastMove_;
    int lastEnd_ = SERVER_LAST_END;
    int finishedHammer_ = 1;
    int lostBy_ = -1;
    int shotsPlayed_ = 0;
};

}  // namespace

void playHostedGame(HostedMatch& match, const std::array<HostedSide, 2>& sides, const GameSettings& settings,
                    uint64_t seed, Clock::time_point startBy, GameRecord& record,
                    const std::optional<StartPosition>& start, const HostedGameHooks& hooks) {
    HostedGameRunner(match, sides, settings, seed, record, start, hooks).play(startBy);
}

}  // namespace Pebblon::Referee
