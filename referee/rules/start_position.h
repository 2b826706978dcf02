// Situations to start games from instead of an empty sheet at 0-0: the end,
// the score, who holds the hammer, and stones already thrown in that end.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

struct StartPosition {
    std::string name;
    int end = 0;                 // from 0: the end the game starts in
    std::array<int, 2> score{};  // by game side, before that end
    int hammer = 1;              // the game side throwing last in that end
    int shotsPlayed = 0;         // stones already thrown in that end (slots 0..shotsPlayed-1)
    EndStones stones{};          // where they lie; a thrown stone out of play is not in play

    int firstSide() const { return 1 - hammer; }

    // The scores of the ends before `end` (positive for side 0), chosen so
    // that they add up to `score` and leave the hammer with `hammer`: the
    // history the players are told before the game starts.
    std::vector<int> pastEndScores() const;
};

// Reads a file of start positions (a JSON list, see referee/README.md) for
// games of `ends` ends; nothing, with the reason, when one is impossible.
std::optional<std::vector<StartPosition>> loadStartPositions(const std::string& path, int ends, std::string* problem);

// Reads the same from text.
std::optional<std::vector<StartPosition>> parseStartPositions(const std::string& text, int ends, std::string* problem);

}  // namespace Pebblon::Referee
