// Candidate shots for the search: the root list (pushKillerRoot), the list of
// a search node (pushKiller), the plan routines both share, and the
// conversion of a code into the exact shot it names (genKiller).
#pragma once

#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "strategy/killer_child.h"
#include "strategy/killer_move.h"

namespace Pebblon {

// Root candidates; out has ROOT_CANDIDATE_CAPACITY slots. Returns the number
// written. (The "plan: " line is the decision log's, client/decision_log.cpp.)
int pushKillerRoot(KillerMove* out, const Brumo::ThinkBoard& board);

// Candidates of a search node for whichever colour is to move; out has
// NODE_CANDIDATE_CAPACITY records, each written with zero statistics.
int pushKiller(Brumo::KillerChild* out, const Brumo::ThinkBoard& board);

// Fills shot (passed in all zero) with the shot the code names on this board.
// Kinds converted only by the root, and unknown kinds, leave it unchanged.
void genKiller(const Brumo::ThinkBoard& board, const KillerMove& code, fMoveXY<double>* shot);

// The plan routines, one implementation for both record types (KillerMove at
// the root, Brumo::KillerChild in the tree); each fills at most the room its
// record type is given and returns the number written.
template <class Rec>
int push_FORCE_1_AGG(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_FORCE_1_CON(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_STEAL_AGG(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_STEAL_CON(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_PREVENT_MULTI(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_SCORE_2_AGG(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_SCORE_2_CON(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_SCORE_3_MORE(Rec* out, const Brumo::ThinkBoard& board);
template <class Rec>
int push_PREVENT_STEAL(Rec* out, const Brumo::ThinkBoard& board);

// The routine of `plan` (1..10; anything else writes nothing), the mover
// taking the part of the own side, with at most `capacity` records.
template <class Rec>
int pushPlanCandidates(int plan, Rec* out, int capacity, const Brumo::ThinkBoard& board);

}  // namespace Pebblon
