// The two seats of a game of the line protocol: an external program or a
// built-in each (`Player`). Before every shot both sides get the position
// and the state; the side to move gets `GO` with both clocks, and its clock
// runs from the moment that request is handed over. Each end's score goes
// to both, and an extra end's time is added to what each side has left.
#pragma once

#include <array>

#include "referee/game/seats.h"
#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {

class TextSeats final : public Seats {
public:
    TextSeats(Player& side0, Player& side1, const GameFiles& files) : players_{&side0, &side1}, files_(files) {}

    const std::string& name(int side) const override { return players_[side]->name(); }
    ExtraEndClock extraEndClock() const override { return ExtraEndClock::AddedToBoth; }
    int thrower(int side, int shotIndex) const override;
    const char* lateAnswer() const override { return "replied after its time ran out"; }

    SeatOutcome open(const GameView& game, GameLog& log) override;
    SeatOutcome stateStored(const GameView& game) override;
    ShotAnswer requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) override;
    SeatOutcome endScored(const GameView& game) override;
    void close(const GameView& game) override;

private:
    void note(int side, bool fromPlayer, std::string_view text);
    SeatOutcome sendTo(int side, const std::string& message);
    SeatOutcome sendBoth(const std::string& message);

    std::array<Player*, 2> players_;
    GameFiles files_;
    GameLog* log_ = nullptr;
};

// Plays a game of the line protocol from the first end at 0-0, or from `start`.
GameRecord playGame(Player& side0, Player& side1, const GameSettings& settings, uint64_t seed, const GameFiles& files,
                    const std::optional<StartPosition>& start = std::nullopt);

}  // namespace Pebblon::Referee
