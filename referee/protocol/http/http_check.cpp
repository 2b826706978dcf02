/*
 * Plays an engine's command through one-end games against a built-in player and turns each game
 * record into passed or failed steps. Two games seat the engine on either side and expect a whole
 * end and a clean exit; a last one gives it a clock too short to keep and expects a loss on time.
 * The settings made in the constructor are common to the games, and the steps collect in one
 * object whose `finish` gives the result.
 */
#include "referee/protocol/http/http_check.h"

#include "referee/protocol/check_steps.h"
#include "referee/protocol/http/http_game.h"

namespace Pebblon::Referee {
namespace {

constexpr const char* OPPONENT = "builtin:draw";
constexpr int64_t LATE_CLOCK_MS = 1;  // a clock it cannot but run out of
constexpr uint64_t CHECK_SEED = 1;
constexpr int ENGINE_SHOTS_IN_AN_END = STONES_PER_END / 2;

class HttpChecker {
public:
    HttpChecker(const CheckSettings& settings, std::ostream& out) : settings_(settings), steps_(out) {
        game_.ends = 1;
        game_.protocol = Protocol::Http;
        game_.profile = {PhysicsModel::Fcv1, RuleSet::Fgz};
        game_.thinkingTimeMs = settings.clockMs;
        game_.extraEndTimeMs = settings.clockMs;
        game_.timeMarginMs = 0;
        game_.readyTimeoutMs = settings.readyTimeoutMs;
        game_.recordPaths = false;
        player_.shutdownGrace = std::chrono::milliseconds(settings.graceMs);
    }

    int run() {
        if (steps_.refusedBuiltin(settings_.command)) return steps_.finish();
        for (int side = 0; side < 2; ++side) {
            const std::string as = side == 0 ? " as team0" : " as team1";
            EngineExits exits;
            const GameRecord r = play(side, game_, &exits);
            // A side that never joined has nothing more to show, so its other two steps are
            // skipped; the remaining games are still played.
            if (!steps_.step("joins the match" + as, joined(r, side), joined(r, side) ? "" : r.problem)) continue;
            // Counts the engine's own throws only, since the record holds both sides'.
            int shots = 0;
            for (const ShotRecord& shot : r.shots) shots += shot.side == side;
            const bool whole = r.termination == Termination::Normal && shots >= ENGINE_SHOTS_IN_AN_END;
            steps_.step(
                "plays a whole end" + as, whole,
                whole ? "" : std::to_string(shots) + " shot(s); " + terminationName(r.termination) + " " + r.problem);
            expectExit("exits once the state names the winner" + as, exits[side], true);
        }
        GameSettings late = game_;
        late.thinkingTimeMs = LATE_CLOCK_MS;
        EngineExits exits;
        const GameRecord r = play(0, late, &exits);
        // Its late shot may meet 409 "Match already finished.": an exit with an error is fine, a hang is not.
        const bool lostByTime = joined(r, 0) && r.termination == Termination::Time && r.failedSide == 0;
        // The exit is looked at only after a real loss on time; another ending has failed this
        // step already.
        if (steps_.step("loses by time on a 1 ms clock", lostByTime,
                        lostByTime ? "" : terminationName(r.termination) + std::string(" ") + r.problem))
            expectExit("exits after losing by time", exits[0], false);
        return steps_.finish();
    }

private:
    // Both seats start as the built-in player, then the engine's command replaces the one at
    // `side`.
    GameRecord play(int side, const GameSettings& settings, EngineExits* exits) {
        std::array<std::string, 2> args{OPPONENT, OPPONENT};
        args[side] = settings_.command;
        return playHttpGame(args, {side == 0 ? "engine" : "draw", side == 0 ? "draw" : "engine"}, settings, player_,
                            CHECK_SEED, GameFiles{}, std::nullopt, {}, exits);
    }

    // Not joined means the side failed before any shot, by a crash or with the problem
    // NEVER_JOINED. The crash case covers the records `playHttpGame` returns when an engine cannot
    // be started. Running out of time before the first shot counts as joined, which the late game
    // relies on.
    static bool joined(const GameRecord& r, int side) {
        return !(r.failedSide == side && r.shots.empty() &&
                 (r.termination == Termination::Crash || r.problem == NEVER_JOINED));
    }

    // Within its grace; `cleanly`: with status 0.
    void expectExit(const std::string& name, const std::optional<ExitState>& exit, bool cleanly) {
        // Being killed or still running fails either way; an error status passes only where
        // `cleanly` is false.
        const bool clean =
            exit && (exit->kind == ExitKind::ExitedCleanly || (!cleanly && exit->kind == ExitKind::ExitedWithError));
        std::string detail;
        if (!exit) detail = "not started";
        else if (exit->kind == ExitKind::Running) detail = "still running";
        else if (!clean)
            detail = exit->kind == ExitKind::Signalled ? "killed after its grace"
                                                       : "exit status " + std::to_string(exit->code);
        steps_.step(name, clean, clean ? "" : detail);
    }

    const CheckSettings& settings_;
    CheckSteps steps_;
    GameSettings game_;
    PlayerSettings player_;
};

}  // namespace

int runHttpCheck(const CheckSettings& settings, std::ostream& out) { return HttpChecker(settings, out).run(); }

}  // namespace Pebblon::Referee
