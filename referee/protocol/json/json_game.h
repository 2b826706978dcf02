// One game of the JSON protocol between two seats, as the newer servers run
// it: the handshake, an `update` to both teams before every shot, the move of
// the team whose turn it is, their clock, and a final `update` with the
// result. Where those servers would abort the game (a malformed message, a
// message out of turn, a disconnect, a bad player order), the side at fault
// loses it, and the record says why.
#pragma once

#include <optional>

#include "referee/game/game.h"
#include "referee/protocol/json/json_seat.h"

namespace Pebblon::Referee {

GameRecord playJsonGame(JsonSeat& team0, JsonSeat& team1, const GameSettings& settings, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start = std::nullopt);

}  // namespace Pebblon::Referee
