// From named candidates to the search root: the candidate played without
// search, the conversion of every other candidate into a shot-space cell,
// the whole-space grid added late in the end, and the choice after search.
#pragma once

#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "search/move_xy.h"
#include "search/random.h"
#include "search/root.h"
#include "strategy/killer.h"
#include "strategy/named_shots.h"

namespace Pebblon::Brumo {

inline constexpr int ROOT_CHILD_CAPACITY = 128;

// Index of the candidate to play without search, or -1: a lone candidate
// in the first half of the end, else the first one marked to play at once.
int immediateCandidate(const KillerMove* codes, int n, int shotsLeft);

// The exact shot of a candidate played at once, as a level-0 cell.
MoveXY immediateShot(const ThinkBoard& board, const KillerMove& code);

// The shot sent when the root has no child: a spin-0 draw to the tee, on
// `ice`.
MoveXY fallbackTeeDraw(const Ice& ice);

// Converts one candidate into `work`, the shot and its tolerances, as the
// table of named shots (strategy/named_shots.h) gives them. A kind
// without a root rule returns false and leaves `work` as it was, so the
// previous candidate's shot is offered again; PASS sets the velocity only.
bool rootCandidateShot(const ThinkBoard& board, const KillerMove& code, fRMoveXY<double>* work);

// The shot sent when the clock is too short to search: the middle of the
// range of the first candidate the root could search, the tee draw when
// there is none.
MoveXY unsearchedShot(const ThinkBoard& board, const KillerMove* codes, int n);

// Root children of one decision, in the order they were added.
struct RootChildren {
    int candidates;  // children 0..candidates-1 come from codes[0..]
    int grid;        // whole-space cells after them
};

// Clears the root and adds the candidates, then, when at most seven shots
// follow this one, the whole-space grid: eight quarter cells when a stone is
// in play, else the four quarters of one curl chosen by one word of `rng`.
// The grid always fits: candidates beyond ROOT_CHILD_CAPACITY less the grid
// are not added (no position produces that many).
RootChildren addRootChildren(RootNode<MoveXY>* root, const ThinkBoard& board, const KillerMove* codes, int n,
                             DSFMT* rng);

// The child whose best quarter cell has the highest mean; the earlier child
// wins ties. Returns 0 when no child has a result.
int chooseRootChild(const RootNode<MoveXY>& root);

// The mean value of child c's best quarter, for the side to throw (0 when
// it was never visited).
double rootChildMean(const RootNode<MoveXY>& root, int c);

}  // namespace Pebblon::Brumo
