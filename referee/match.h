// A match: pairs of games with the same seed and the sides swapped, progress
// after every game, records and pictures on disk, a final table.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "referee/game.h"
#include "referee/match_summary.h"

namespace Pebblon::Referee {

struct MatchSettings {
    std::string specA, specB;   // "builtin:..." or a shell command
    std::string nameA, nameB;   // empty: derived from the player argument
    int pairs = 1;
    int games = 0;              // when positive, stop after this many games (the last pair may be half)
    uint64_t seed = 1;
    int shardIndex = 1;         // this process plays pairs p with p mod shardCount == shardIndex - 1
    int shardCount = 1;
    std::string outDir;         // empty: no records, pictures or stderr files
    bool pictures = false;
    std::string htmlFile;       // non-empty: a replay page of the games so far, rewritten after every game
    std::optional<SprtSettings> sprt;
    GameSettings game;
    PlayerSettings player;
};

// A short name for a player argument: the built-in's name, or the program's file name.
std::string defaultPlayerName(const std::string& playerArg);

// Plays the match, printing to `out`; returns the process exit status.
int runMatch(const MatchSettings& settings, std::ostream& out);

}  // namespace Pebblon::Referee
