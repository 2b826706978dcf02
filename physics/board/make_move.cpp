// A shot on the board: its ice throws it, then the board counts it.
#include <cassert>

#include "physics/board/think_board.h"
#include "physics/ice.h"
#include "physics/shot_state.h"

namespace Pebblon::Brumo {

int ThinkBoard::makeMove(const fMoveXY<double>& shot, FastSimulator::ShotState& state) {
    assert(ice && "a board throws on its ice");
    const int result = ice->throwShot(*this, shot, state);
    if (shotsLeft > 0) {
        // Counted before the update because updateAfterShot reads the thrower from opponent():
        // going from 15 to 14, colour 0 stops being mover() and becomes opponent().
        --shotsLeft;
        updateAfterShot(*this, result);
    } else {
        // With shotsLeft staying 0 the thrower is still mover(), so only endScore is recomputed
        // here.
        countEndScore();
    }
    return result;
}

int ThinkBoard::makeMoveExact(const fMoveXY<double>& shot) {
    // Lives for this call only, so whatever the throw records in it is dropped.
    FastSimulator::ShotState state;
    return makeMoveExact(shot, state);
}

int ThinkBoard::makeMoveExact(const fMoveXY<double>& shot, FastSimulator::ShotState& state) {
    assert(ice && "a board throws on its ice");
    return ice->makeMoveExact(*this, shot, state);
}

}  // namespace Pebblon::Brumo
