// The position a decision reasons about, built from the server's record of
// the match: header, end plans, stones in play and the derived board data.
#pragma once

#include <cstdint>

#include "physics/think_board.h"
#include "strategy/end_plans.h"

namespace Pebblon::Brumo {

// The fields of the match record a decision reads, in the server's terms.
struct DecisionInput {
    int shot;                 // shot about to be played in the end, 0..15
    int end;                  // current end, from 0
    int numEnds;              // ends in the game
    int scoreBalance;         // side 0's lead in points
    int hammer0;              // 1 when side 0 throws last in this end
    int64_t timeLeftMs;       // this player's remaining time; -1 = not given
    const float (*stone)[2];  // RECEIVED_STONES server positions, even slots colour 0
};

template <class Field>
DecisionInput readDecisionInput(const Field& field) {
    // mySide is known by the first GO of a game; should it still be unset,
    // side 0's clock is read rather than memory before the array.
    const int side = field.mySide == 1 ? 1 : 0;
    return {field.shot,           field.end,  field.numEnds, field.scoreBalance, field.hammer[0],
            field.timeLeft[side], field.stone};
}

// The cleared board with the header of this decision (plans left at 0).
void setUpBoardHeader(const DecisionInput& in, ThinkBoard* board, const GameRules& rules = STANDARD_RULES);

// Converts the RECEIVED_STONES received positions to the internal frame, pushes those in
// play (colour 0 slots first) and derives flags, frontY, keys and endScore.
// Returns the number of stones placed.
int placeReceivedStones(const float stone[RECEIVED_STONES][2], ThinkBoard* board);

}  // namespace Pebblon::Brumo
