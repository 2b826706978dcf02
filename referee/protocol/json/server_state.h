// The game state and the move as the newer servers write them in JSON
// (`update.state`, `move.move`): stones by team in the servers' frame,
// numbers in single precision. Inside the referee the stones stay in slots
// of the record's frame (slot k is the stone thrown at shot k).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {

struct ServerGameResult {
    int winner = -1;     // team 0 or 1, -1 for none
    std::string reason;  // "score", "concede", "time_limit" or "draw"
};

struct ServerState {
    int end = 0;     // from 0; at or past the number of regular ends: an extra end; once over, the ends played
    int shot = 0;    // 0 to 15 in the end
    int hammer = 1;  // the team with the last stone of the end (written as none once the game is over)
    EndStones stones{};
    std::array<std::vector<std::optional<int>>, 2> scores;  // by team, one entry per regular end
    std::array<std::optional<int>, 2> extraEndScore{};
    std::array<double, 2> thinkingTimeRemaining{};  // s
    std::optional<ServerGameResult> result;
};

nlohmann::json serverStateJson(const ServerState& state);
// Reads a state; nothing, with the reason, when a field is missing or wrong.
std::optional<ServerState> serverStateFromJson(const nlohmann::json& state, std::string* problem);

struct ServerMove {
    bool concede = false;
    ServerShot shot;
};

nlohmann::json serverMoveJson(const ServerMove& move);
// Reads a `move` object: a shot with finite velocity and a rotation, or a concession.
std::optional<ServerMove> serverMoveFromJson(const nlohmann::json& move, std::string* problem);

}  // namespace Pebblon::Referee
