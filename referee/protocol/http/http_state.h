// A state as the newest HTTP servers write it: whose turn, the stones by
// team in their frame (the origin at the release point, stones out of play
// at (0, 0)), the clocks in seconds, the score of every regular end plus
// one entry for all extra ends, the shot that led to it, and in mixed
// doubles the setup's settings (each team's placed stone first in its list).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

// Mixed doubles' part of a state: who sets up this end, the pattern of the
// placed stones, the end of each team's power play.
struct HttpMixedDoubles {
    int endSetupTeam = 1;
    int pattern = 0;
    std::array<std::optional<int>, 2> powerPlayEnd{};
    bool setupDue = false;  // the end waits for its setup: nobody to move, no stone placed
};

struct HttpState {
    std::optional<int> winner;                     // team, once the game is over
    int end = 0;                                   // from 0; at or past the regular ends, an extra end
    int delivered = 0;                             // stones delivered in this end (`total_shot_number`)
    std::optional<int> next;                       // the team to throw; none after an end's last stone or the game
    int hammer = 1;                                // the team with the last stone of this end
    std::array<double, 2> remaining{};             // s, each team's pool for the regular ends
    std::array<double, 2> extraRemaining{};        // s, each team's pool for all extra ends
    nlohmann::json lastMove;                       // null before the first shot
    EndStones stones{};                            // by slot, in the record's frame
    std::array<std::vector<int>, 2> score;         // by team: the regular ends, then the extra ends together
    std::optional<HttpMixedDoubles> mixedDoubles;  // none in standard games
};

nlohmann::json httpStateJson(const HttpState& state);

}  // namespace Pebblon::Referee
