// Shots for the fidelity benchmark: the stones before a thrown shot and the
// shot as the referee threw it (after its noise), taken from referee game
// records or from games the referee plays between its built-in players.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "referee/game.h"

namespace Pebblon::Fidelity {

struct RecordedShot {
    Referee::EndStones before;  // server frame; slot k is the k-th stone of the end
    int slot;                   // the thrown stone's slot
    Referee::Shot thrown;       // server frame, as thrown
};

// Every shot of a game that reached the sheet (shots thrown away as too fast
// are skipped); the stones before a shot are those the previous shot of the
// end left, after the rules.
void appendShots(const Referee::GameRecord& game, std::vector<RecordedShot>* out);

// `games` games of `ends` ends between the built-in greedy and draw players,
// sides alternating, each seeded from `seed` and its index: the same
// arguments give the same shots.
std::vector<RecordedShot> shotsFromBuiltinGames(int games, int ends, uint64_t seed);
// The shots of game `index` of such a run alone.
std::vector<RecordedShot> shotsFromBuiltinGame(int index, int ends, uint64_t seed);

// The shots of every game line of a records file (games.jsonl). False when
// the file cannot be read; malformed lines are counted in `malformed`.
bool shotsFromRecords(const std::string& path, std::vector<RecordedShot>* out, int* malformed);

}  // namespace Pebblon::Fidelity
