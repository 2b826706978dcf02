/*
 * Picks which root cell, quarter or candidate a playout tries next, and returns its index. Each
 * selector hands a scoring lambda to one shared maximum search, which branches on the visit count:
 * a little-tried child gets a base less its visits plus random bits, others their mean value plus
 * an exploration term. Nothing is written here except the generator's state, so the caller must
 * record the result itself.
 */
#include "search/selection.h"

#include <cmath>
#include <optional>

#include "search/search_params.h"

namespace Pebblon::Brumo {

namespace {

// Relaxed loads give no order between fields, so a value sum and its visit count may come from
// different updates; the scores tolerate that.
constexpr auto RELAXED = std::memory_order_relaxed;
constexpr const SearchParams::RootSelection& ROOT = SEARCH_PARAMS.root;
constexpr const SearchParams::CellSelection& CELL = SEARCH_PARAMS.cell;
constexpr const SearchParams::NodeSelection& NODE = SEARCH_PARAMS.node;

// The child with the strictly highest score, the first of equals. Scores are
// asked for in child order (each may draw from the generator). Without a
// floor the first child's score is the one to beat.
template <class Score>
int highestScore(int n, std::optional<double> floor, Score score) {
    // With a floor, index 0 is also the answer when no score beats it.
    int chosen = 0;
    int first = 0;
    double best;
    if (floor) {
        best = *floor;
    } else {
        best = score(0);
        first = 1;
    }
    for (int i = first; i < n; ++i) {
        const double s = score(i);
        if (s > best) {
            best = s;
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

int selectRootCell(const RootNode<MoveXY>& root, DSFMT* rng) {
    const int n = root.childCount;
    if (n <= 1) return 0;
    if (n == 2) {
        const float a = root.cells[0].visitTotal.load(RELAXED);
        const float b = root.cells[1].visitTotal.load(RELAXED);
        if (a != b) return b < a ? 1 : 0;
        return static_cast<int>(nextWord(*rng) & 1);
    }
    const double logPlayouts = std::log(static_cast<double>(root.playouts.load(RELAXED)));
    return highestScore(n, ROOT.floorScore, [&](int j) {
        const MoveRecord& c = root.cells[j];
        const float total = c.visitTotal.load(RELAXED);
        // Truncation puts decayed totals such as 2.3 and 2.9 on one level, so between two such
        // fresh cells only the random bits decide.
        if (total < ROOT.freshCellVisits)
            return ROOT.freshCellBase - std::trunc(static_cast<double>(total)) +
                   static_cast<double>(nextWord(*rng) & ROOT.freshTieMask);
        const auto& best = c.slot[c.best.load(RELAXED)];
        const double visits = best.visits.load(RELAXED);
        // Each further visit to the best quarter multiplies the exploration weight by
        // exp(-explorationFadePerVisit); the mean is that quarter's, not the whole cell's.
        return std::exp(ROOT.explorationExponent - ROOT.explorationFadePerVisit * visits) * std::sqrt(logPlayouts) +
               static_cast<double>(best.valueSum.load(RELAXED)) / visits;
    });
}

int selectQuarter(const MoveRecord& record, DSFMT* rng) {
    const double logTotal = std::log(static_cast<double>(record.visitTotal.load(RELAXED)));
    return highestScore(MoveRecord::SLOTS, CELL.floorScore, [&](int k) {
        const float visits = record.slot[k].visits.load(RELAXED);
        if (visits > CELL.exploredVisits) {
            const double v = static_cast<double>(visits);
            return static_cast<double>(record.slot[k].valueSum.load(RELAXED)) / v +
                   CELL.exploration * std::sqrt(logTotal / v);
        }
        const uint64_t r = nextWord(*rng);
        return CELL.unexploredBase - CELL.unexploredPerVisit * static_cast<double>(visits) +
               static_cast<double>(r & CELL.tieBreakMask);
    });
}

double candidateScore(float visits, float valueSum, double visitTotal) {
    const double v = static_cast<double>(visits);
    // With 4 visits, a sum of 2 and 100 results in the node, the mean is 0.5 and the root about
    // 1.07.
    return static_cast<double>(valueSum) / v + NODE.exploration * std::sqrt(std::log(visitTotal) / v);
}

int selectCandidate(const RecursiveNode& node, DSFMT* rng) {
    // An empty node still scores child 0 and returns 0.
    const int n = node.childCount > 0 ? node.childCount : 1;
    const double visitTotal = loadRelaxed(node.visitTotal);
    return highestScore(n, std::nullopt, [&](int i) {
        const KillerChild& c = node.children[i];
        // Loaded once, so the test and the score use the same count even if another worker updates
        // it meanwhile.
        const float visits = loadRelaxed(c.visits);
        if (visits > NODE.exploredVisits) return candidateScore(visits, loadRelaxed(c.valueSum), visitTotal);
        const float tieBreak = static_cast<float>(nextWord(*rng) & NODE.tieBreakMask);
        // Single precision, as the candidates' statistics.
        return static_cast<double>(NODE.unexploredBase - NODE.unexploredPerVisit * visits + tieBreak);
    });
}

}  // namespace Pebblon::Brumo
