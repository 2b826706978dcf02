// A game as one JSON line: who played, every message, every shot as asked
// and as thrown, the stones after it, the clock, the ends and the result.
#pragma once

#include <cstdint>
#include <string>

#include "referee/game/game.h"

namespace Pebblon::Referee {

// Where a game sits in a match: the two engines A and B, and which of them
// was game side 0.
struct GamePlace {
    int game = 0;  // 0-based over the whole match
    int pair = 0;
    std::string engineA;
    std::string engineB;
    int aSide = 0;
    std::string commandA;  // the player arguments as given
    std::string commandB;
    uint64_t matchSeed = 0;
};

// Points A scored in the game: 1, 0.5 or 0.
double pointsForA(const GameRecord& record, int aSide);

// One line of UTF-8 JSON without the line end. Text that is not UTF-8 (a
// player's raw output) has its bad bytes replaced by U+FFFD.
std::string gameRecordJson(const GameRecord& record, const GamePlace& place);

}  // namespace Pebblon::Referee
