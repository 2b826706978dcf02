// A match: pairs of games with the same seed and the sides swapped, progress
// after every game, records and pictures on disk, a final table.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "referee/game/game.h"
#include "referee/match/match_summary.h"
#include "referee/protocol/http/http_seats.h"
#include "referee/protocol/seat_programs.h"
#include "referee/records/record_file.h"

namespace Pebblon::Referee {

struct MatchSettings {
    std::string specA, specB;  // "builtin:..." or a shell command
    std::string nameA, nameB;  // empty: derived from the player argument
    int pairs = 1;
    int games = 0;                 // when positive, stop after this many games (the last pair may be half)
    std::optional<uint64_t> seed;  // empty: the resumed records' seed, or one from the clock
    int shardIndex = 1;            // this process plays pairs p with p mod shardCount == shardIndex - 1
    int shardCount = 1;
    std::string outDir;  // empty: no records, pictures or stderr files
    ExistingRecords existingRecords = ExistingRecords::Refuse;
    bool pictures = false;
    std::string htmlFile;  // non-empty: a replay page of the games so far, rewritten after every game
    std::optional<SprtSettings> sprt;
    int reportEvery = 0;            // when positive, an interim summary after every this many games
    int maxConsecutiveCrashes = 3;  // a side that crashes or cannot start this often in a row stops the match
    GameSettings game;
    std::vector<StartPosition> starts;        // pair p starts from starts[p mod size]; empty: the first end at 0-0
    std::optional<int64_t> timeMsA, timeMsB;  // a player's own clock; unset: game.thinkingTimeMs
    PlayerSettings player;
    HostedGameHooks httpHooks;  // `--protocol http`: the pinned port, and the tests' stream drops
};

// A short name for a player argument: the built-in's name, or the program's file name.
std::string defaultPlayerName(const std::string& playerArg);

// The referee's exit statuses.
inline constexpr int EXIT_MATCH_FINISHED = 0;  // the match was played (or an SPRT decided it)
inline constexpr int EXIT_PLAYER_FAILED = 1;   // a player could not start, never got ready or kept crashing
inline constexpr int EXIT_USAGE = 2;           // a bad command line or records that cannot be written

// Plays the match, printing progress to `out` and the line that stops it to
// `err`; returns the process exit status.
int runMatch(const MatchSettings& settings, std::ostream& out, std::ostream& err = std::cerr);

}  // namespace Pebblon::Referee
