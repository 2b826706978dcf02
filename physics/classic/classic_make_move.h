// A shot on a board that plays the classic ice, exactly as given (no noise),
// not counted as thrown: the free path, one stone on the sheet, or the
// collision loop, with the results makeMoveExact reports (MOVE_UNCHANGED,
// MOVE_RESTED, MOVE_COLLIDED).
#pragma once

#include "physics/board/think_board.h"
#include "physics/classic/sim_tables.h"
#include "physics/shot_state.h"

namespace Pebblon::FastSimulator {

int classicMakeMoveExact(const ClassicTables& tables, Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                         ShotState& state);

}  // namespace Pebblon::FastSimulator
