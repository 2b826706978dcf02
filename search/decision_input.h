// What a decision reads of the match, whichever server told it: every front
// end converts its own wire format into this record, in the model's frame.
#pragma once

#include <cstdint>

#include "physics/game_rules.h"
#include "physics/sheet.h"

namespace Pebblon::Brumo {

// The stones of the end in the model's frame, converted once where the
// server's message was read: one slot per stone of the end, even slots
// colour 0 (the side throwing first in this end), slot 2i + c the i-th
// stone colour c threw.
struct DecisionStones {
    fPosXY<double> at[RECEIVED_STONES]{};
    bool present[RECEIVED_STONES]{};  // false: not thrown yet, or out of play
};

struct DecisionInput {
    int shot;            // shot about to be played in the end, 0..15
    int end;             // current end, from 0
    int numEnds;         // regular ends in the game
    int scoreBalance;    // side 0's lead in points (side 0 threw first in end 0)
    int hammer0;         // 1 when side 0 throws last in this end
    int64_t timeLeftMs;  // this player's remaining time; -1 = not given
    DecisionStones stone;
};

}  // namespace Pebblon::Brumo
