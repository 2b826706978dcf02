/*
 * Plays one game between two players over the text protocol and returns its record. A GameRunner
 * starts the players and waits until both are ready, then loops over ends and, within an end, over
 * shots: send the position, ask the side to move, charge its clock, throw the stone. The steps
 * pass failure up as false or an empty optional, after the loss has been written into the shared
 * record. Whatever happened, both players are then told the outcome and finished.
 */
#include "referee/game/game.h"

#include "referee/rules/end_flow.h"
#include "referee/game/shot_thrower.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Pebblon::Referee {
namespace {

// Good for one game: run() moves the record out at the end. The players are held by pointer and
// not owned, so they must outlive the runner, while the settings and files are copied.
class GameRunner {
public:
    GameRunner(Player& side0, Player& side1, const GameSettings& settings, uint64_t seed, const GameFiles& files,
               const std::optional<StartPosition>& start)
        : players_{&side0, &side1},
          settings_(settings),
          files_(files),
          began_(Clock::now()),
          thrower_(settings_, seed) {
        record_.names = {side0.name(), side1.name()};
        record_.seed = seed;
        record_.settings = settings;
        record_.start = start;
        if (start) {
            // The total begins at the score already reached, so the ends played here add to it and
            // the winner is decided on the whole game.
            record_.total = start->score;
            record_.firstHammerSide = start->hammer;
        }
    }

    GameRecord run() {
        if (prepare()) playEnds();
        conclude();
        return std::move(record_);
    }

private:
    double sinceStart(Clock::time_point t) const {
        return std::chrono::duration<double, std::milli>(t - began_).count();
    }

    void log(int side, bool fromPlayer, std::string_view text) {
        std::string clean(text);
        while (!clean.empty() && clean.back() == '\0') clean.pop_back();
        // No reply is this long: keep the start of such output and its length,
        // so that a flooding player cannot swell the record.
        size_t length = 0;
        if (fromPlayer && clean.size() > MAX_REPLY_BYTES) {
            length = clean.size();
            clean.resize(KEPT_OVERLONG_OUTPUT_BYTES);
        }
        record_.messages.push_back({sinceStart(Clock::now()), side, fromPlayer, std::move(clean), length});
    }

    // Returns false so that a caller can record the loss and leave in one statement.
    bool fail(int side, Termination reason, std::string problem) {
        record_.lose(side, reason, std::move(problem));
        return false;
    }

    bool sendTo(int side, const std::string& message) {
        const Termination t = players_[side]->send(message);
        if (t != Termination::Normal) return fail(side, t, "could not receive a message");
        return true;
    }

    // Logged once, as side -1, before either send, so the record holds the message even if a send
    // fails. Side 0 is served first, and if that fails side 1 gets nothing and side 0 loses.
    bool sendBoth(const std::string& message) {
        log(-1, false, message);
        return sendTo(0, message) && sendTo(1, message);
    }

    void noteUnsolicited(int side) {
        const std::string extra = players_[side]->takeUnsolicited();
        if (!extra.empty()) log(side, true, extra);
    }

    bool prepare() {
        for (int side = 0; side < 2; ++side) {
            std::string problem;
            const Termination t = players_[side]->start(files_.stderrPaths[side], &problem);
            if (t != Termination::Normal) return fail(side, t, "could not start: " + problem);
        }
        for (int side = 0; side < 2; ++side) {
            log(side, false, isReadyMessage());
            if (!sendTo(side, isReadyMessage())) return false;
            const Reply r = players_[side]->await(ReplyKind::ReadyOk,
                                                  Clock::now() + std::chrono::milliseconds(settings_.readyTimeoutMs));
            log(side, true, r.raw);
            if (r.failure != Termination::Normal) return fail(side, r.failure, "ISREADY: " + r.problem);
        }
        // Set only after both players have answered ISREADY, so their preparation is not charged
        // to the game clocks.
        timeLeft_ = {settings_.startingClockMs(0), settings_.startingClockMs(1)};
        if (!sendBoth(newGameMessage(record_.names[0], record_.names[1]))) return false;
        // A game started later is told its past ends the way a server tells them.
        if (record_.start) {
            const std::vector<int> past = record_.start->pastEndScores();
            for (int end = 0; end < static_cast<int>(past.size()); ++end)
                if (!sendBoth(setStateMessage(0, end, settings_.announcedNumEnds(end))) ||
                    !sendBoth(scoreMessage(past[end])))
                    return false;
        }
        return true;
    }

    // Asks `side` for shot `shotIndex`; returns the asked shot, or nothing after a failure.
    std::optional<Shot> askShot(int side, ShotRecord& shot) {
        // Output written outside the player's turn is logged ahead of the request, which keeps it
        // apart from the reply.
        noteUnsolicited(side);
        // A clock can stand at 0 after a reply within the margin, but at least 1 ms is announced.
        const std::string go = goMessage(std::max<int64_t>(timeLeft_[0], 1), std::max<int64_t>(timeLeft_[1], 1));
        log(side, false, go);
        // The clock runs from the moment the request is handed over: once the
        // player is awake its search threads may take every core, and a
        // referee descheduled on its way back from the write would otherwise
        // charge the player only for the time after it ran again.
        const Clock::time_point asked = Clock::now();
        if (!sendTo(side, go)) return std::nullopt;
        const auto deadline = asked + std::chrono::milliseconds(timeLeft_[side] + settings_.timeMarginMs);
        const Reply r = players_[side]->await(ReplyKind::BestShot, deadline);
        log(side, true, r.raw);
        // Measured to the moment the reply was complete, not to when the referee got round to
        // reading it.
        const double elapsed = std::chrono::duration<double, std::milli>(r.completedAt - asked).count();
        shot.thinkMs = elapsed;
        record_.timeUsedMs[side] += elapsed;
        if (r.failure != Termination::Normal) {
            fail(side, r.failure, r.problem);
            return std::nullopt;
        }
        if (r.conceded) {
            fail(side, Termination::Concede, "conceded");
            return std::nullopt;
        }
        if (elapsed > static_cast<double>(timeLeft_[side] + settings_.timeMarginMs)) {
            fail(side, Termination::Time, "replied after its time ran out");
            return std::nullopt;
        }
        // Part milliseconds are rounded up, so 1200.3 ms costs 1201. With 50 ms left and a margin
        // of 100, a reply after 120 ms counts and leaves the clock at 0, not below.
        timeLeft_[side] = std::max<int64_t>(0, timeLeft_[side] - static_cast<int64_t>(std::ceil(elapsed)));
        return r.shot;
    }

    // Plays an end from shot `firstShot` with `stones` already thrown.
    bool playEnd(int end, int firstSide, EndStones stones, int firstShot) {
        // Ends count from 0, so with ends = 10 the first extra end is number 10. Both clocks get
        // the added time before its first request.
        if (end >= settings_.ends)
            for (int64_t& clock : timeLeft_) clock += settings_.extraEndTimeMs;
        const int numEnds = settings_.announcedNumEnds(end);
        for (int shotIndex = firstShot; shotIndex < STONES_PER_END; ++shotIndex) {
            // The parity comes from the shot's number within the end, so an end resumed at shot 5
            // goes on with the side that did not throw first.
            const int side = shotIndex % 2 == 0 ? firstSide : 1 - firstSide;
            if (!sendBoth(positionMessage(stones)) || !sendBoth(setStateMessage(shotIndex, end, numEnds))) return false;
            ShotRecord shot;
            shot.end = end;
            shot.shot = shotIndex;
            shot.side = side;
            const std::optional<Shot> asked = askShot(side, shot);
            if (!asked) return false;
            shot.asked = *asked;
            // The text protocol names no throwers: the side's four throw in turn, two stones each.
            thrower_.play(shot, throwingTurn(shotIndex), stones);
            shot.timeLeftMs = timeLeft_;
            record_.shots.push_back(shot);
        }
        const int score = endScore(serverPhysics(settings_.profile.physics), stones);
        // endScore counts for the side throwing first, the record for side 0. If side 1 threw
        // first and scores 2, gameScore is -2, and subtracting it below adds 2 to side 1's total.
        const int gameScore = firstSide == 0 ? score : -score;
        record_.ends.push_back({end, firstSide, gameScore, stones});
        if (gameScore > 0) record_.total[0] += gameScore;
        if (gameScore < 0) record_.total[1] -= gameScore;
        return sendBoth(scoreMessage(gameScore));
    }

    bool playEnds() {
        const StartPosition start = record_.start.value_or(StartPosition{});
        int firstSide = start.firstSide();
        // The second value is the number of the last extra end: 10 ends and a cap of 1 give 10.
        const EndsToPlay schedule{settings_.ends, settings_.ends + settings_.extraEndsCap - 1,
                                  settings_.alwaysExtraEnds};
        for (int end = start.end;; ++end) {
            const bool first = end == start.end;
            // Only the first end played can begin with stones down and shots thrown; later ones
            // start empty at shot 0.
            if (!playEnd(end, firstSide, first ? start.stones : EndStones{}, first ? start.shotsPlayed : 0))
                return false;
            const int score = record_.ends.back().score;
            // hammerAfterEnd works with the side throwing last, hence the 1 - on the way in and
            // out; a scoreless end is passed as -1.
            firstSide = 1 - hammerAfterEnd(1 - firstSide, score > 0 ? 0 : score < 0 ? 1 : -1);
            const AfterEnd after = afterEnd(end, record_.total, schedule);
            if (after.over) {
                record_.winner = after.winner;
                return true;
            }
        }
    }

    // Runs after a failure too, so the results of these sends are ignored: a player that is
    // already gone must not change the recorded outcome. Both players are told before either is
    // finished.
    void conclude() {
        for (int side = 0; side < 2; ++side) {
            const char* outcome = record_.winner == -1 ? "DRAW" : record_.winner == side ? "WIN" : "LOSE";
            const std::string over = gameOverMessage(outcome);
            log(side, false, over);
            players_[side]->send(over);
            log(side, false, disconnectMessage());
            players_[side]->send(disconnectMessage());
        }
        for (Player* p : players_) p->finish();
    }

    std::array<Player*, 2> players_;
    GameSettings settings_;
    GameFiles files_;
    Clock::time_point began_;
    GameRecord record_;
    std::array<int64_t, 2> timeLeft_{};
    // Must stay declared after settings_, since members are initialized in declaration order and
    // the constructor builds the thrower from that copy.
    ShotThrower thrower_;
};

}  // namespace

GameRecord playGame(Player& side0, Player& side1, const GameSettings& settings, uint64_t seed, const GameFiles& files,
                    const std::optional<StartPosition>& start) {
    return GameRunner(side0, side1, settings, seed, files, start).run();
}

}  // namespace Pebblon::Referee
