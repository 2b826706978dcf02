// The JSON protocol's messages, one JSON object a line, as the newer servers
// write them (`dc`, `is_ready`, `new_game`, `update`, `game_over`), and the
// checks of what an engine sends back (`dc_ok`, `ready_ok`, `move`).
#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "referee/game/game.h"
#include "referee/protocol/json/server_state.h"
#include "referee/game/shot_thrower.h"

namespace Pebblon::Referee {

inline constexpr const char* JSON_TEAM_NAMES[2] = {"team0", "team1"};

std::string jsonDcMessage(const std::string& gameId);
// `is_ready` for `team`: the game's rules, setting, simulator and throwers.
std::string jsonIsReadyMessage(int team, const GameSettings& settings, const ShotThrower& thrower);
std::string jsonNewGameMessage(const std::array<std::string, 2>& names);
// `update`: `nextTeam` -1 once the game is over; `lastMove` null before the first shot.
std::string jsonUpdateMessage(const ServerState& state, int nextTeam, const nlohmann::json& lastMove);
std::string jsonGameOverMessage();

// `last_move` after a shot: what was thrown, the foul, and the stones' paths
// when asked for (frames of the stones that moved, sampled as recorded).
nlohmann::json jsonLastMove(const ShotRecord& shot, const EndStones& before, int hammer, bool withTrajectory);

// An engine's message: a JSON object whose `cmd` is `expected`; nothing, with
// the reason, otherwise.
std::optional<nlohmann::json> readClientMessage(const std::string& line, const char* expected, std::string* problem);
// `ready_ok.player_order`: four distinct integers from 0 to 3.
std::optional<std::array<int, THROWERS_PER_SIDE>> playerOrderOf(const nlohmann::json& readyOk, std::string* problem);

}  // namespace Pebblon::Referee
