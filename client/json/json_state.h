// The servers' `update`: whose turn it is and the state of the game, read
// and checked once, then turned into what a decision takes (the model's
// frame, the board's colours and the clock in milliseconds).
#pragma once

#include <optional>
#include <string>

#include "client/json/json_fields.h"
#include "physics/game_rules.h"
#include "physics/sheet.h"
#include "search/player_board.h"

namespace Pebblon {

inline constexpr int STONES_PER_TEAM = RECEIVED_STONES / 2;

// How a game ended, as the last update says.
struct GameResult {
    std::optional<int> winner;  // none: a draw
    std::string reason;         // the server's word ("score", "concede", ...), unchecked
};

// `update.state` in the servers' terms and frame.
struct ServerState {
    int end = 0;   // from 0; at or past max_end an extra end (one past the last once over)
    int shot = 0;  // 0..15 in the end
    // The team throwing last in this end. The servers' last update has none
    // (null): it is read as 0 then, and nothing may be decided on it.
    int hammer = 0;
    // Per team, its i-th stone of the end (thrown at shot 2i or 2i + 1), in
    // the servers' frame; empty when not thrown yet or out of play.
    std::optional<fPosXY<double>> stones[2][STONES_PER_TEAM];
    int score[2] = {};                      // per team, the regular ends' points so far
    double thinkingTimeRemainingS[2] = {};  // per team
    std::optional<GameResult> result;       // set once the game is over
};

struct ServerUpdate {
    std::optional<int> nextTeam;  // empty once the game is over
    ServerState state;
};

// Reads `update`; missing or invalid fields are ProtocolErrors.
ServerUpdate readUpdate(const Json& update);

// The team that throws `shot` of an end whose hammer is `hammer`: the team
// without the hammer throws the even shots.
inline int teamToThrow(int shot, int hammer) { return shot % 2 == 0 ? 1 - hammer : hammer; }

// What the decision of `team` takes from the state of a game of `maxEnd`
// regular ends: positions in the model's frame, slot 2i + c the i-th stone
// of colour c (colour 0 the team without the hammer), side 0 team0, and the
// team's remaining time in whole milliseconds (rounded down).
Brumo::DecisionInput decisionInputOf(const ServerState& state, int team, int maxEnd);

}  // namespace Pebblon
