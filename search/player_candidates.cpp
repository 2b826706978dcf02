/*
 * Handles the shots on both sides of a search: it picks a candidate to play without one, fills the
 * root with cells to search, and afterwards chooses the root child with the best mean. Candidates
 * go into the root before the grid cells, so a child index below the returned candidate count also
 * indexes the codes. The root must be filled before the workers start, while the final choice may
 * read it as they still run.
 */
#include "search/player_candidates.h"

#include <algorithm>
#include <cassert>

#include "physics/aim/shot_conversion.h"
#include "strategy/named_shots.h"

namespace Pebblon::Brumo {

int immediateCandidate(const KillerMove* codes, int n, int shotsLeft) {
    // A lone candidate this early would be the root's only child, as grid cells are added only
    // late in the end, so a search would have nothing to compare.
    if (n == 1 && shotsLeft > LATE_END_SHOTS_LEFT) return 0;
    for (int i = 0; i < n; ++i)
        if (codes[i].playAtOnce()) return i;
    return -1;
}

MoveXY immediateShot(const ThinkBoard& board, const KillerMove& code) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    genKiller(board, code, &shot);
    return MoveXY::fromShotIndices(shot);
}

MoveXY fallbackTeeDraw(const Ice& ice) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    FastSimulator::FXYtoFMV(fPosXY<double>{0.0, 0.0}, &shot, ice);
    return MoveXY::fromShotIndices(shot);
}

bool rootCandidateShot(const ThinkBoard& b, const KillerMove& code, fRMoveXY<double>* w) {
    const int own = b.mover();
    const int opp = b.opponent();
    // The root reads the slots as they hold them.
    const ShotStones stones{b.stones[own][code.stoneSlot()], b.stones[opp][code.stoneSlot()],
                            b.stones[opp][code.targetSlot()], b.stones[opp][0], b.stones[opp][1]};
    const NamedShot shot = rootShot(code.kind(), code.offsetTenths(), stones);
    // Leaves w unwritten, which addRootChildren relies on when it ignores the result and reuses
    // its work shot.
    if (shot.shape == ShotShape::None) return false;
    throwNamedShot(shot, w, *b.ice);
    if (shot.shape != ShotShape::Pass) {
        w->wx = shot.region;
        w->wy = shot.region;
    }
    return true;
}

MoveXY unsearchedShot(const ThinkBoard& board, const KillerMove* codes, int n) {
    for (int i = 0; i < n; ++i) {
        // Fresh for each code, since a code without a shot is skipped here and does not repeat the
        // one before.
        fRMoveXY<double> work{0.0, 0.0, 0, 0.0, 0.0};
        if (rootCandidateShot(board, codes[i], &work)) return MoveXY::fromShotIndices({work.vx, work.vy, work.spin});
    }
    return fallbackTeeDraw(*board.ice);
}

RootChildren addRootChildren(RootNode<MoveXY>* root, const ThinkBoard& b, const KillerMove* codes, int n, DSFMT* rng) {
    root->clear();
    const bool lateEnd = b.shotsLeft <= LATE_END_SHOTS_LEFT;
    const bool stoneInPlay = b.count[0] + b.count[1] != 0;
    // Both curls when a stone is in play, else one.
    const int grid = !lateEnd ? 0 : stoneInPlay ? 2 * MoveXY::PARTS : MoveXY::PARTS;
    // Room for the grid is set aside first, so when space runs out the last candidates are
    // dropped, not grid cells.
    const int kept = std::clamp(n, 0, ROOT_CHILD_CAPACITY - grid);

    // One work shot for all candidates: a kind without a rule of its own
    // repeats the shot before it. Before the first candidate it is a spin-0
    // shot with no tolerance.
    fRMoveXY<double> work{0.0, 0.0, 0, 0.0, 0.0};
    for (int c = 0; c < kept; ++c) {
        rootCandidateShot(b, codes[c], &work);
        root->addChild(b, MoveXY::fromRangedShot(work));
    }

    if (lateEnd) {
        if (stoneInPlay) {
            for (int m = 0; m < MoveXY::PARTS; ++m) {
                root->addChild(b, MoveXY::wholeSpace(0).part(m));
                root->addChild(b, MoveXY::wholeSpace(1).part(m));
            }
        } else {
            // This draw advances worker 0's generator, so decide copies the generator for the
            // reply only after this call.
            const int spin = static_cast<int>(nextWord(*rng) & 1u);
            for (int m = 0; m < MoveXY::PARTS; ++m) root->addChild(b, MoveXY::wholeSpace(spin).part(m));
        }
    }
    return {kept, grid};
}

namespace {

constexpr double UNVISITED = -99999.0;

// A child is valued by its best quarter alone, not by its overall average: a quarter with sum 6
// over 8 visits gives 0.75.
double bestQuarterMean(const RootNode<MoveXY>& root, int c) {
    const auto& record = root.cells[c];
    const auto& quarter = record.slot[record.best.load(std::memory_order_relaxed)];
    const double visits = quarter.visits.load(std::memory_order_relaxed);
    return visits > 0.0 ? quarter.valueSum.load(std::memory_order_relaxed) / visits : UNVISITED;
}

}  // namespace

double rootChildMean(const RootNode<MoveXY>& root, int c) {
    assert(c >= 0 && c < root.childCount);
    const double mean = bestQuarterMean(root, c);
    return mean == UNVISITED ? 0.0 : mean;
}

int chooseRootChild(const RootNode<MoveXY>& root) {
    int chosen = 0;
    double bestMean = UNVISITED;
    for (int c = 0; c < root.childCount; ++c) {
        const double mean = bestQuarterMean(root, c);
        // The strict comparison keeps the lowest index on a tie, and child 0 when no child has a
        // visited best quarter.
        if (mean > bestMean) {
            bestMean = mean;
            chosen = c;
        }
    }
    return chosen;
}

}  // namespace Pebblon::Brumo
