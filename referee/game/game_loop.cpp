/*
 * Drives one game from greeting to result: the state is handed to the seats, the side to move
 * answers with a shot, the stones are thrown, and a finished end is scored to give the next state.
 * Each step returns whether the game goes on, and the first false stops the loop. A fault,
 * concession or late answer is recorded as a loss, while a game decided on the sheet gets its
 * winner from the scoring. Both ways lead through the same closing call.
 */
#include "referee/game/game_loop.h"

#include <algorithm>
#include <cmath>

#include "referee/game/shot_thrower.h"
#include "referee/physics/server_physics.h"
#include "referee/rules/end_flow.h"
#include "referee/rules/mixed_doubles.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

// Scores are signed by side, so 2, -1, 0, 3 gives totals of 5 and 1; subtracting a negative score
// adds its size to side 1.
std::array<int, 2> totalsOf(const std::vector<int>& endScores) {
    std::array<int, 2> total{};
    for (const int score : endScores) {
        if (score > 0) total[0] += score;
        if (score < 0) total[1] -= score;
    }
    return total;
}

class GameLoop {
public:
    // The log and the thrower hold references into `record_`, so the record must be built before
    // them and this object must not be copied or moved.
    GameLoop(Seats& seats, const GameSettings& settings, uint64_t seed, const std::optional<StartPosition>& start)
        : seats_(seats),
          began_(Clock::now()),
          record_(newRecord(seats, settings, seed, start)),
          log_(record_.messages, began_),
          thrower_(record_.settings, seed) {
        const StartPosition from = start.value_or(StartPosition{});
        state_.end = from.end;
        state_.shot = from.shotsPlayed;
        state_.hammer = from.hammer;
        state_.stones = from.stones;
        if (start) state_.endScores = start->pastEndScores();
        state_.timeLeftMs = {settings.startingClockMs(0), settings.startingClockMs(1)};
        if (settings.profile.mode == GameMode::MixedDoubles) state_.mixedDoubles = MixedDoublesPlay{};
        record_.total = totalsOf(state_.endScores);
    }

    // Moves the record out, so it can be called just once. A seat that fails while opening skips
    // the shots but is still closed.
    GameRecord run() {
        if (go(seats_.open(view(), log_)))
            while (playShot()) {}
        conclude();
        return std::move(record_);
    }

private:
    static GameRecord newRecord(const Seats& seats, const GameSettings& settings, uint64_t seed,
                                const std::optional<StartPosition>& start) {
        GameRecord record;
        record.names = {seats.name(0), seats.name(1)};
        record.seed = seed;
        record.settings = settings;
        record.start = start;
        if (start) record.firstHammerSide = start->hammer;
        return record;
    }

    GameView view() const { return {state_, record_, thrower_}; }

    // Whether the game goes on after what a seat reported.
    bool go(const SeatOutcome& outcome) {
        if (!outcome) return true;
        record_.lose(outcome->side, outcome->reason, outcome->problem);
        state_.over = true;
        return false;
    }

    bool lose(int side, Termination reason, std::string problem) {
        return go(SeatFault{side, reason, std::move(problem)});
    }

    const GameSettings& settings() const { return record_.settings; }

    // An end is entered: an extra end brings its own time, and its first shot may call for a setup.
    bool enterEnd() {
        if (state_.end >= settings().ends) {
            const int64_t extra = settings().extraEndTimeMs;
            const ExtraEndClock clock = seats_.extraEndClock();
            // Added time is given even when a start position enters the extra end part-played, but
            // a replaced clock is set only at shot 0. Under OnePool a second extra end keeps what
            // is left.
            if (clock == ExtraEndClock::AddedToBoth)
                for (int64_t& left : state_.timeLeftMs) left += extra;
            else if (state_.shot == 0 && (clock == ExtraEndClock::FreshBudget || !extraPoolOpened_))
                state_.timeLeftMs = {extra, extra};
            extraPoolOpened_ = true;
        }
        if (state_.shot != 0) return true;
        if (!go(seats_.beginEnd(view()))) return false;
        return !state_.setupDue() || setUpEnd();
    }

    // Mixed doubles: the state awaiting the setup is stored, the chooser
    // chooses (its clock is not charged) and the stones are placed.
    bool setUpEnd() {
        MixedDoublesPlay& play = *state_.mixedDoubles;
        // This stores the state still awaiting its setup; `playShot` stores another once the
        // stones are placed, so two stored states precede the end's first shot.
        if (!go(seats_.stateStored(view()))) return false;
        const int chooser = play.chooser;
        const int64_t allowedMs = state_.timeLeftMs[chooser] + settings().timeMarginMs;
        const SetupAnswer answer = seats_.requestSetup(chooser, view(), std::chrono::milliseconds(allowedMs));
        if (answer.failure != Termination::Normal) return lose(chooser, answer.failure, answer.problem);
        // The grant depends on the power plays used so far, so this end is marked only afterwards.
        // Hammer and stones follow what was granted, and the record keeps both setups.
        const EndSetup played = grantedSetup(answer.asked, chooser, state_.end, settings().ends, play.powerPlays);
        if (isPowerPlay(played)) play.powerPlays[chooser] = state_.end;
        play.setup = played;
        state_.hammer = hammerOfSetup(played, chooser);
        placeStones(state_.stones, settings().profile.positionedStonesPattern, played);
        setup_ = EndSetupRecord{chooser, answer.asked, played, state_.stones[PLACED_GUARD_SLOT].at,
                                state_.stones[PLACED_HOUSE_SLOT].at};
        return true;
    }

    // Stores the state, asks the side to move for its shot and throws it.
    bool playShot() {
        // `enteredEnd_` starts at -1, so the first shot enters its end too. Entering must come
        // before the mover is read, because it can change the clocks, the stones and the hammer.
        if (enteredEnd_ != state_.end) {
            enteredEnd_ = state_.end;
            if (!enterEnd()) return false;
        }
        if (!go(seats_.stateStored(view()))) return false;
        const int side = view().sideToMove();
        ShotRecord shot;
        shot.end = state_.end;
        shot.shot = state_.shot;
        shot.side = side;
        const int64_t allowedMs = state_.timeLeftMs[side] + settings().timeMarginMs;
        const ShotAnswer answer = seats_.requestShot(side, view(), std::chrono::milliseconds(allowedMs));
        shot.thinkMs = std::chrono::duration<double, std::milli>(answer.arrivedAt - answer.clockStarted).count();
        record_.timeUsedMs[side] += shot.thinkMs;
        if (answer.failure != Termination::Normal) return lose(side, answer.failure, answer.problem);
        if (answer.conceded) return lose(side, Termination::Concede, "conceded");
        if (shot.thinkMs > static_cast<double>(allowedMs)) return lose(side, Termination::Time, seats_.lateAnswer());
        // The clock keeps whole milliseconds, each started one charged.
        state_.timeLeftMs[side] =
            std::max<int64_t>(0, state_.timeLeftMs[side] - static_cast<int64_t>(std::ceil(shot.thinkMs)));

        shot.asked = answer.shot;
        // The throw works on a copy, so `shotPlayed` still sees the stones as they lay before the
        // shot; only the clocks in that state already show the charge.
        EndStones stones = state_.stones;
        thrower_.play(shot, seats_.thrower(side, shot.shot), stones, seats_.wantsPaths());
        shot.timeLeftMs = state_.timeLeftMs;
        seats_.shotPlayed(state_, shot);
        // Paths made just for the seats are dropped once they have seen them, before the shot
        // enters the record.
        if (!settings().recordPaths) shot.paths.reset();
        record_.shots.push_back(shot);
        state_.stones = stones;
        // With ten deliveries the shots run from 0 to 9, and `shot` stands at 10 while the end is
        // scored.
        if (++state_.shot < deliveriesPerEnd(settings().profile)) return true;
        return scoreEnd();
    }

    // The end's last stone rests: the end is scored, the hammer passes, and the game may be over.
    bool scoreEnd() {
        const int firstSide = 1 - state_.hammer;
        const int score = endScore(serverPhysics(settings().profile.physics), state_.stones);
        // `endScore` counts for the side that threw first: if side 0 has the hammer and the score
        // is -2, side 0 gets 2.
        const int gameScore = firstSide == 0 ? score : -score;
        record_.ends.push_back({state_.end, firstSide, gameScore, state_.stones, setup_});
        setup_.reset();
        state_.endScores.push_back(gameScore);
        record_.total = totalsOf(state_.endScores);
        // The seats are told while the state still holds the played end's number, stones and
        // hammer.
        if (!go(seats_.endScored(view()))) return false;
        const int scoringSide = gameScore > 0 ? 0 : gameScore < 0 ? 1 : -1;
        state_.hammer = hammerAfterEnd(state_.hammer, scoringSide);
        if (state_.mixedDoubles) {
            // The next end's chooser; its hammer follows from the setup.
            state_.mixedDoubles->chooser = nextChooser(state_.mixedDoubles->chooser, scoringSide);
            state_.mixedDoubles->setup.reset();
        }
        // The last end is an index from 0: 8 ends and a cap of 2 extra ones give 8 + 2 - 1 = 9,
        // unless LAST_END_ALLOWED is lower.
        const EndsToPlay schedule{settings().ends,
                                  std::min(LAST_END_ALLOWED, settings().ends + settings().extraEndsCap - 1),
                                  settings().alwaysExtraEnds};
        const AfterEnd after = afterEnd(state_.end, record_.total, schedule);
        // A game decided on the sheet ends one past its last end, the sheet cleared.
        ++state_.end;
        state_.shot = 0;
        state_.stones = {};
        if (!after.over) return true;
        record_.winner = after.winner;
        state_.over = true;
        return false;
    }

    void conclude() {
        state_.over = true;
        seats_.close(view());
    }

    Seats& seats_;
    Clock::time_point began_;
    GameRecord record_;
    GameLog log_;
    ShotThrower thrower_;
    GameState state_;
    int enteredEnd_ = -1;
    std::optional<EndSetupRecord> setup_;  // the setup of the mixed-doubles end being played
    bool extraPoolOpened_ = false;         // an extra end was entered: under OnePool its pool is not refilled
};

}  // namespace

GameRecord playSeatedGame(Seats& seats, const GameSettings& settings, uint64_t seed,
                          const std::optional<StartPosition>& start) {
    return GameLoop(seats, settings, seed, start).run();
}

}  // namespace Pebblon::Referee
