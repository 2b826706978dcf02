// The position a decision reasons about, built from what the server told of
// the match: header, end plans, stones in play and the derived board data.
#pragma once

#include <cstdint>

#include "physics/game_profile.h"
#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "strategy/end_plans.h"

namespace Pebblon::Brumo {

// The stones of the end in the model's frame, converted once where the
// server's message was read: one slot per stone of the end, even slots
// colour 0 (the side throwing first in this end), slot 2i + c the i-th
// stone colour c threw.
struct DecisionStones {
    fPosXY<double> at[RECEIVED_STONES]{};
    bool present[RECEIVED_STONES]{};  // false: not thrown yet, or out of play
};

// The old servers' POSITION (their frame, slot k the k-th pair) as the
// decision's stones; every slot is present and the board keeps those in play.
DecisionStones stonesFromServerPositions(const float stone[RECEIVED_STONES][2]);

// What a decision reads of the match, whichever server told it.
struct DecisionInput {
    int shot;            // shot about to be played in the end, 0..15
    int end;             // current end, from 0
    int numEnds;         // regular ends in the game
    int scoreBalance;    // side 0's lead in points (side 0 threw first in end 0)
    int hammer0;         // 1 when side 0 throws last in this end
    int64_t timeLeftMs;  // this player's remaining time; -1 = not given
    DecisionStones stone;
};

template <class Field>
DecisionInput readDecisionInput(const Field& field) {
    // mySide is known by the first GO of a game; should it still be unset,
    // side 0's clock is read rather than memory before the array.
    const int side = field.mySide == 1 ? 1 : 0;
    return {field.shot,
            field.end,
            field.numEnds,
            field.scoreBalance,
            field.hammer[0],
            field.timeLeft[side],
            stonesFromServerPositions(field.stone)};
}

// The cleared board with the header of this decision (plans left at 0),
// under the game's rules, on the game's ice (none given: a board for the
// header alone, on which no stone may be placed or thrown).
void setUpBoardHeader(const DecisionInput& in, ThinkBoard* board, const GameRules& rules = STANDARD_RULES,
                      const Ice* ice = nullptr);

// Pushes the present stones that lie in play (colour 0 slots first) and
// derives flags, frontY, keys and endScore. Returns the number placed.
int placeReceivedStones(const DecisionStones& stones, ThinkBoard* board);

// The same from the old servers' positions.
int placeReceivedStones(const float stone[RECEIVED_STONES][2], ThinkBoard* board);

}  // namespace Pebblon::Brumo
