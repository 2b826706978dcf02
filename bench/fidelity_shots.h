// Shots for the fidelity benchmark: the stones before a thrown shot and the
// shot as the referee threw it (after its noise), taken from referee game
// records or from games the referee plays between its built-in players,
// under the physics and rules of either game the referee knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "referee/game/game.h"

namespace Pebblon::Fidelity {

struct RecordedShot {
    Referee::EndStones before;  // server frame; slot k is the k-th stone of the end
    int slot;                   // the thrown stone's slot
    Referee::Shot thrown;       // server frame, as thrown
    // The end and its hammer, by which the runner's fcv1 lays out its world.
    Referee::EndContext end{};
};

// Every shot of a game that reached the sheet (shots thrown away as too fast
// are skipped); the stones before a shot are those the previous shot of the
// end left, after the rules.
void appendShots(const Referee::GameRecord& game, std::vector<RecordedShot>* out);

// `games` games of `ends` ends between the built-in greedy and draw players,
// sides alternating, each seeded from `seed` and its index, played and aimed
// under `profile`: the same arguments give the same shots.
std::vector<RecordedShot> shotsFromBuiltinGames(int games, int ends, uint64_t seed,
                                                const Referee::GameProfile& profile = {});
// The shots of game `index` of such a run alone.
std::vector<RecordedShot> shotsFromBuiltinGame(int index, int ends, uint64_t seed,
                                               const Referee::GameProfile& profile = {});

// What reading a records file left out.
struct RecordsSkipped {
    int malformed = 0;     // lines that are not game records
    int otherPhysics = 0;  // games played under another physics than the one asked for
};

// The shots of every game line of a records file (games.jsonl) played under
// `physics` (records without a physics are of the classic game): a shot is
// only worth comparing in the physics it was thrown in. False when the file
// cannot be read; the lines left out are counted in `skipped`.
bool shotsFromRecords(const std::string& path, Referee::PhysicsModel physics, std::vector<RecordedShot>* out,
                      RecordsSkipped* skipped);

}  // namespace Pebblon::Fidelity
