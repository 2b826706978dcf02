#include "referee/protocol/text/text_seats.h"

#include <algorithm>

#include "referee/game/game_loop.h"
#include "referee/game/shot_thrower.h"

namespace Pebblon::Referee {

int TextSeats::thrower(int, int shotIndex) const {
    // The line protocol names no throwers: the side's four throw in turn, two stones each.
    return throwingTurn(shotIndex);
}

void TextSeats::note(int side, bool fromPlayer, std::string_view text) {
    std::string clean(text);
    while (!clean.empty() && clean.back() == '\0') clean.pop_back();
    // No reply is this long: keep the start of such output and its length,
    // so that a flooding player cannot swell the record.
    size_t length = 0;
    if (fromPlayer && clean.size() > MAX_REPLY_BYTES) {
        length = clean.size();
        clean.resize(KEPT_OVERLONG_OUTPUT_BYTES);
    }
    log_->add(side, fromPlayer, std::move(clean), length);
}

SeatOutcome TextSeats::sendTo(int side, const std::string& message) {
    const Termination t = players_[side]->send(message);
    if (t != Termination::Normal) return SeatFault{side, t, "could not receive a message"};
    return std::nullopt;
}

SeatOutcome TextSeats::sendBoth(const std::string& message) {
    note(-1, false, message);
    if (SeatOutcome fault = sendTo(0, message)) return fault;
    return sendTo(1, message);
}

SeatOutcome TextSeats::open(const GameView& game, GameLog& log) {
    log_ = &log;
    for (int side = 0; side < 2; ++side) {
        std::string problem;
        const Termination t = players_[side]->start(files_.stderrPaths[side], &problem);
        if (t != Termination::Normal) return SeatFault{side, t, "could not start: " + problem};
    }
    for (int side = 0; side < 2; ++side) {
        note(side, false, isReadyMessage());
        if (SeatOutcome fault = sendTo(side, isReadyMessage())) return fault;
        const Reply r = players_[side]->await(ReplyKind::ReadyOk,
                                              Clock::now() + std::chrono::milliseconds(game.settings().readyTimeoutMs));
        note(side, true, r.raw);
        if (r.failure != Termination::Normal) return SeatFault{side, r.failure, "ISREADY: " + r.problem};
    }
    if (SeatOutcome fault = sendBoth(newGameMessage(name(0), name(1)))) return fault;
    // A game started later is told its past ends the way a server tells them.
    const std::vector<int>& past = game.state.endScores;
    for (int end = 0; end < static_cast<int>(past.size()); ++end) {
        if (SeatOutcome fault = sendBoth(setStateMessage(0, end, game.settings().announcedNumEnds(end)))) return fault;
        if (SeatOutcome fault = sendBoth(scoreMessage(past[end]))) return fault;
    }
    return std::nullopt;
}

SeatOutcome TextSeats::stateStored(const GameView& game) {
    const GameState& s = game.state;
    if (SeatOutcome fault = sendBoth(positionMessage(s.stones))) return fault;
    return sendBoth(setStateMessage(s.shot, s.end, game.settings().announcedNumEnds(s.end)));
}

ShotAnswer TextSeats::requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) {
    const std::string extra = players_[side]->takeUnsolicited();
    if (!extra.empty()) note(side, true, extra);
    const std::array<int64_t, 2>& clocks = game.state.timeLeftMs;
    const std::string go = goMessage(std::max<int64_t>(clocks[0], 1), std::max<int64_t>(clocks[1], 1));
    note(side, false, go);
    ShotAnswer answer;
    // The clock runs from the moment the request is handed over: once the
    // player is awake its search threads may take every core, and a
    // referee descheduled on its way back from the write would otherwise
    // charge the player only for the time after it ran again.
    answer.clockStarted = Clock::now();
    answer.arrivedAt = answer.clockStarted;
    if (SeatOutcome fault = sendTo(side, go)) {
        answer.failure = fault->reason;
        answer.problem = fault->problem;
        return answer;
    }
    const Reply r = players_[side]->await(ReplyKind::BestShot, answer.clockStarted + allowed);
    note(side, true, r.raw);
    answer.arrivedAt = r.completedAt;
    answer.failure = r.failure;
    answer.problem = r.problem;
    answer.conceded = r.conceded;
    answer.shot = r.shot;
    return answer;
}

SeatOutcome TextSeats::endScored(const GameView& game) { return sendBoth(scoreMessage(game.state.endScores.back())); }

void TextSeats::close(const GameView& game) {
    const int winner = game.record.winner;
    for (int side = 0; side < 2; ++side) {
        const char* outcome = winner == -1 ? "DRAW" : winner == side ? "WIN" : "LOSE";
        const std::string over = gameOverMessage(outcome);
        note(side, false, over);
        players_[side]->send(over);
        note(side, false, disconnectMessage());
        players_[side]->send(disconnectMessage());
    }
    for (Player* p : players_) p->finish();
}

GameRecord playGame(Player& side0, Player& side1, const GameSettings& settings, uint64_t seed, const GameFiles& files,
                    const std::optional<StartPosition>& start) {
    TextSeats seats(side0, side1, files);
    return playSeatedGame(seats, settings, seed, start);
}

}  // namespace Pebblon::Referee
