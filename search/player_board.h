// The position a decision reasons about, built from what the server told of
// the match: header, end plans, stones in play and the derived board data.
#pragma once

#include <cstdint>

#include "physics/game_profile.h"
#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "search/decision_input.h"
#include "strategy/end_plans.h"

namespace Pebblon::Brumo {

// The cleared board with the header of this decision (plans left at 0),
// under the game's rules, on the game's ice (none given: a board for the
// header alone, on which no stone may be placed or thrown).
void setUpBoardHeader(const DecisionInput& in, ThinkBoard* board, const GameRules& rules = STANDARD_RULES,
                      const Ice* ice = nullptr);

// Pushes the present stones that lie in play (colour 0 slots first) and
// derives flags, frontY, keys and endScore. Returns the number placed.
int placeReceivedStones(const DecisionStones& stones, ThinkBoard* board);

}  // namespace Pebblon::Brumo
