// ClientField: the record of the running match, as received from the server.
//
// Side 0 throws first (even shot numbers) in the first end of the game, side
// 1 holds the hammer in the first end; signed end scores use the same
// numbering (positive: points for side 0).
#pragma once

#include <cstdint>

#include "physics/game_rules.h"

namespace Pebblon {

// Ends whose scores the record keeps one by one.
inline constexpr int RECORDED_ENDS = 16;

struct ClientField {
    int32_t wins[2];      // by mySide of that game
    int32_t draws[2][2];  // [mySide][myHammer when GAMEOVER arrived]
    int32_t losses[2];    // by mySide
    int32_t mySide;       // 0, 1, or -1 until the first GO of a game
    int64_t timeLeft[2];  // ms per side; -1 = not given
    int32_t scoreByEnd[RECORDED_ENDS][2];
    int32_t totalScore[2];
    int32_t scoreBalance;  // side 0's lead in points
    int32_t myHammer;      // 1 when this player throws last in the current end
    int32_t hammer[2];     // per side, 1 when that side throws last now
    int32_t end;           // current end, from 0
    int32_t numEnds;
    int32_t shot;                     // shot about to be played in the end, 0..15
    float stone[RECEIVED_STONES][2];  // server coordinates; slot k = k-th pair of POSITION
};

}  // namespace Pebblon
