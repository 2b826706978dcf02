// A state of the HTTP servers' event stream, read and checked once, under
// either revision's names (`team_shot_number`/`shot_number`,
// `mixed_doubles_settings`/`mix_doubles_settings`), then seen as the JSON
// servers' state so that both front ends hand the engine the same decision
// input. Whose turn it is comes from `next_shot_team` alone: the hammer is
// the team throwing the odd shots of the end, never inferred from the score.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "client/http/mixed_doubles.h"
#include "client/json/json_fields.h"
#include "client/json/json_state.h"

namespace Pebblon::Http {

struct HttpState {
    std::optional<int> winner;                         // set on the state that ends the game
    int end = 0;                                       // from 0; at or past endCount an extra end
    std::optional<int> totalShot;                      // stones delivered in the end; null before a set-up
    std::optional<int> nextTeam;                       // whose turn; null between ends and after the game
    double remainingS[2] = {};                         // per team, the pool of the regular ends
    double extraRemainingS[2] = {};                    // per team, the one pool of all extra ends
    std::optional<MixedDoublesSettings> mixedDoubles;  // set in a mixed-doubles game
    // Per team, its k-th stone of the end (in mixed doubles the placed stone,
    // then its deliveries); empty when not thrown or out of play (the
    // servers write those at (0, 0)).
    std::optional<fPosXY<double>> stones[2][STONES_PER_TEAM];
    int endCount = 0;    // regular ends: the score lists hold one more entry, the extra ends'
    int points[2] = {};  // per team, every end's points so far

    // The order of states in a replay: the most stones delivered is the
    // latest (null counts as -1).
    int orderKey() const { return totalShot.value_or(-1); }
};

// A state holds a few hundred JSON values (stones, a score list for each
// end, clocks); data of more than this many is no state, and is refused
// while it is parsed, before it costs the memory of a parsed document.
inline constexpr int MOST_STATE_VALUES = 1 << 16;

// Parses one event's data: Json::exception when it is not JSON, a
// ProtocolError when it holds more than MOST_STATE_VALUES values.
Json parseEventData(std::string_view data);

// Reads one event's data; missing or invalid fields are ProtocolErrors.
HttpState readHttpState(const Json& data);

// Stones delivered in an end of the state's game.
inline int deliveriesPerEnd(const HttpState& state) {
    return state.mixedDoubles ? MIXED_DOUBLES_DELIVERIES : RECEIVED_STONES;
}

// The state as the JSON servers' state of our turn: the hammer is the team
// that throws the odd shots, so at an even shot it is the other team than
// the one whose turn it is. Only for a state that gives a team a stone. A
// mixed-doubles end is given as the engine plays it (client/http/mixed_doubles.h).
ServerState asServerState(const HttpState& state);

// The clock a decision of `team` may spend, in seconds: the regular pool,
// or in an extra end half of the extra-end pool, which no end refills.
double clockForDecision(const HttpState& state, int team);

}  // namespace Pebblon::Http
