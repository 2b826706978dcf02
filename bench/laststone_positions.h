// The last-stone suite's problems: the stones of an end just before its last
// shot, taken from games the referee played, split into positions with stones
// touching or nearly so ("close") and the others ("open").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "referee/physics/server_physics.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::LastStone {

inline constexpr int LAST_SHOT = Referee::STONES_PER_END - 1;  // the hammer's last stone
inline constexpr double CLOSE_GAP_M = 0.03;                    // m, surface gap that makes a position "close"
inline constexpr int MIN_STONES_IN_PLAY = 2;                   // fewer leaves nothing to decide

// The suite's game: the referee's original one, on the classic physics under
// four-rock rules. Its positions come from built-in games of it, and its
// shots are aimed, thrown and scored on it.
inline constexpr Referee::GameProfile SUITE_GAME{Referee::PhysicsModel::Classic, Referee::RuleSet::FourRock};
inline const Referee::ServerPhysics& suitePhysics() { return Referee::serverPhysics(SUITE_GAME.physics); }

struct Position {
    std::string id;    // stable name, e.g. "close-07"
    std::string kind;  // "close" or "open"
    Referee::EndStones stones;
};

// Smallest surface-to-surface gap between two stones in play, in metres
// (negative when they overlap); a large value when fewer than two are in play.
double smallestGap(const Referee::EndStones& stones);

// The first `perKind` positions of each kind met in up to `games` games of
// `ends` ends between the referee's built-in greedy and draw players (sides
// alternating, seeded from `seed`), among those where at least two stones
// are in play and the hammer counts no stone yet; fewer when the games hold
// fewer.
std::vector<Position> positionsFromBuiltinGames(int perKind, int ends, int games, uint64_t seed);

// The suite's file: positions with a note of how they were made.
void writePositions(const std::string& path, const std::vector<Position>& positions, const std::string& madeBy);
// False with `error` set when the file is missing or malformed.
bool readPositions(const std::string& path, std::vector<Position>* positions, std::string* error);

// A shot as the suite's files hold it: [vx, vy, spin]. Reading a malformed
// one throws the JSON library's exception.
nlohmann::json shotToJson(const Referee::Shot& shot);
Referee::Shot shotFromJson(const nlohmann::json& shot);

}  // namespace Pebblon::LastStone
