// Reading a colour's stone by slot when the slot may be empty.
#pragma once

#include "physics/board/think_board.h"

namespace Pebblon {

// The stone at slot, or a stone exactly on the tee when the colour has no
// stone there. A freshly built board holds zeros beyond count; a search copy
// holds whatever its last rebuild left, which must not change the candidates
// or the shots of a position.
inline fPosXYRT<double> stoneOrTee(const Brumo::ThinkBoard& board, int colour, int slot) {
    if (slot < board.count[colour]) return board.stones[colour][slot];
    return fPosXYRT<double>{0.0, 0.0, 0.0, 0.0};
}

}  // namespace Pebblon
