// One step of a Monte-Carlo playout: throw a shot with execution noise onto
// a private board (which keeps its derived data itself), and either
// value the position at once (end over, game decided, only the hammer stone
// left) or go on through the nodes of the board table and a fixed two-rule policy to the
// end of the end.
//
// Values are on the end-reward scale of dTmpEndReward and are always seen by
// the colour that threw the shot handed to do_uct; callers change perspective
// by negation.
#pragma once

#include <cstdint>

#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "search/move_xy.h"
#include "search/search_context.h"
#include "search/search_params.h"

namespace Pebblon::Brumo {

// Tree levels and shot budget of a playout from the root's shot space, and
// the shot budget of one handed on from a position node (SearchParams).
inline constexpr int ROOT_TREE_LEVELS = SEARCH_PARAMS.depth.rootTreeLevels;
inline constexpr int ROOT_SHOT_BUDGET = SEARCH_PARAMS.depth.rootShotBudget;
inline constexpr int NODE_SHOT_BUDGET = SEARCH_PARAMS.depth.nodeShotBudget;

// The root form (MoveXY, ROOT_TREE_LEVELS, ROOT_SHOT_BUDGET) and the node
// form (fMoveXY<double>, fewer tree levels, NODE_SHOT_BUDGET) share one
// algorithm; only these two instantiations exist.
template <class Board, class Shot>
double do_uct(Board& board, const Shot& shot, int treeLevels, int shotBudget, const Worker& worker);

extern template double do_uct<ThinkBoard, MoveXY>(ThinkBoard&, const MoveXY&, int, int, const Worker&);
extern template double do_uct<ThinkBoard, fMoveXY<double>>(ThinkBoard&, const fMoveXY<double>&, int, int,
                                                           const Worker&);

// Penalty for colour 0's stones left on the sheet when it leads (or is level
// with more than four ends to go), in root playouts only; `shotsLeft` is the
// value makeMove saw.
double stoneBias(const ThinkBoard& board, int shotsLeft, int treeLevels);

}  // namespace Pebblon::Brumo
