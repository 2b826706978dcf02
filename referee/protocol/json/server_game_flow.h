// How the newer servers move a game on after a shot, in their state's terms:
// the next shot, or at the end of an end its score, the hammer for the next
// end, and the result once the game is decided.
#pragma once

#include "referee/rules/game_profile.h"
#include "referee/protocol/json/server_state.h"

namespace Pebblon::Referee {

inline constexpr int SERVER_LAST_END = 255;  // still tied after it: a draw

// The score of a finished end for each team.
std::array<int, 2> serverEndScore(const ServerState& state, PhysicsModel physics);

// The stones rest as `after` once the shot at `state.shot` is played. After
// the sixteenth shot the end is scored: the side that did not score takes
// the hammer (a blank end leaves it), the sheet is cleared, and the game is
// decided after the last regular end unless tied, or by the first extra end
// with a score, or drawn after `lastEnd` (the servers play to end 255); a
// finished game's end is then one past the last end played. With
// `everyExtraEnd` (a test of the extra ends, not the servers' rule) every
// end up to `lastEnd` is played, tied or not, and the total then decides.
void advanceServerState(ServerState& state, const EndStones& after, PhysicsModel physics, int maxEnd,
                        int lastEnd = SERVER_LAST_END, bool everyExtraEnd = false);

// Totals by team: the regular ends and the extra ends.
std::array<int, 2> serverTotals(const ServerState& state);

}  // namespace Pebblon::Referee
