// Recursive division of the two spaces the search works in, each only where
// results have accumulated:
// - shot space: a quarter cell tried often enough gets its own record in
//   the move table, whose quarters are tried in turn, down to records of level 2;
// - position space: a node found under a coarse key that has been visited
//   often enough hands the playout to the node of the next finer key of the
//   same position, down to hash level 4.
// At a position node the playout picks one named candidate by an upper
// confidence rule, plays it and records the result at the node.
#pragma once

#include <cstdint>

#include "physics/board/think_board.h"
#include "search/random.h"
#include "search/search_context.h"
#include "search/selection.h"
#include "search/transposition.h"
#include "search/node_result.h"

namespace Pebblon::Brumo {

// One playout through a divided cell; the value is seen by the colour that
// throws the root shot.
template <class Board = ThinkBoard, class Record = MoveRecord>
double dive_try_child(Board& board, Record& record, int divisionBudget, const Worker& worker);

// One playout step at a node; NodeMode is NODE_MAY_REFINE or NODE_RESERVED.
template <int NodeMode, class Board = ThinkBoard, class Node = RecursiveNode>
KillerResult dive_try_node(Board& board, Node& node, int treeLevels, int shotBudget, const Worker& worker);

extern template double dive_try_child<ThinkBoard, MoveRecord>(ThinkBoard&, MoveRecord&, int, const Worker&);
extern template KillerResult dive_try_node<NODE_MAY_REFINE, ThinkBoard, RecursiveNode>(ThinkBoard&, RecursiveNode&, int,
                                                                                       int, const Worker&);
extern template KillerResult dive_try_node<NODE_RESERVED, ThinkBoard, RecursiveNode>(ThinkBoard&, RecursiveNode&, int,
                                                                                     int, const Worker&);

// The division record of quarter `k` of `parent`, created in the move table when the
// division first reaches it; null when the table has no room. Of two workers
// racing to create it, both end up with the first one's record.
MoveRecord* divisionChild(MoveRecord& parent, int k, const ThinkBoard& board, SearchTables& tables);

// The record that divides quarter `k` further, or null when the quarter is
// only sampled: it needs more than 8 decayed visits, a division budget left
// and a parent cell of level 3 or more (level-2 records only sample their
// three-by-three quarters).
MoveRecord* divisionFor(MoveRecord& parent, int k, const ThinkBoard& board, int divisionBudget, SearchTables& tables);

// The candidate of `node` that receives a result for a candidate with `code`:
// the first with the same full code, or -1.
int candidateWithCode(const RecursiveNode& node, int32_t code);

// The candidate of `coarse` whose statistics seed a new finer-node candidate
// with `code`: same full code, else same kind, else candidate 0.
int seedSource(const RecursiveNode& coarse, int32_t code);

// Adds one result to candidate `index` and to the node's total, under the
// node's lock.
void recordAtNode(RecursiveNode& node, int index, double value);

}  // namespace Pebblon::Brumo
