// One game between two seats, whatever protocol they speak: the ends and
// shots, the clock, the rules of the game's server physics, what follows
// each end, and the record. The seats (seats.h) carry the conversation.
#pragma once

#include <cstdint>
#include <optional>

#include "referee/game/game.h"
#include "referee/game/seats.h"
#include "referee/rules/start_position.h"

namespace Pebblon::Referee {

// Plays a game from the first end at 0-0, or from `start`.
GameRecord playSeatedGame(Seats& seats, const GameSettings& settings, uint64_t seed,
                          const std::optional<StartPosition>& start = std::nullopt);

}  // namespace Pebblon::Referee
