// A shot on a board as makeMove plays it, without its execution noise: the
// stones exactly as the shot leaves them, then the shot counted and the
// board brought up to date (flags, keys, end score).
#pragma once

#include "physics/board/think_board.h"

namespace Pebblon::Testing {

inline int throwExactly(Brumo::ThinkBoard& b, const fMoveXY<double>& shot) {
    const int result = b.makeMoveExact(shot);
    --b.shotsLeft;
    Brumo::updateAfterShot(b, result);
    return result;
}

}  // namespace Pebblon::Testing
