// Where the search decides what to try next: the three selection rules, all
// of one shape (children tried too little come first, the least tried first,
// ties broken by random low bits; then the highest upper confidence bound)
// and all tuned in SEARCH_PARAMS.
//   - root cells: a bound whose exploration weight fades with the visits of
//     the cell's best quarter;
//   - quarters of a divided cell: UCB1 on decayed counts;
//   - named candidates at a position node: UCB1 on plain counts.
// Statistics are read without the records' locks.
#pragma once

#include "search/div_record.h"
#include "search/move_xy.h"
#include "search/random.h"
#include "search/root.h"
#include "search/transposition.h"

namespace Pebblon::Brumo {

// The root cell a playout starts from. One cell: 0. Two: the one with the
// smaller decayed total, ties by one random bit.
int selectRootCell(const RootNode<MoveXY>& root, DSFMT* rng);

// The quarter of a divided cell to try next; one raw word of rng per
// unexplored quarter.
int selectQuarter(const MoveRecord& record, DSFMT* rng);

// The upper-confidence score of a candidate with more than the explored
// visits, in a node with `visitTotal` results.
double candidateScore(float visits, float valueSum, double visitTotal);

// The candidate a node plays next.
int selectCandidate(const RecursiveNode& node, DSFMT* rng);

}  // namespace Pebblon::Brumo
