/*
 * Carries a playout down through divided shot cells or refined position nodes and brings its value
 * back up. In shot space, dive_try_child follows quarters until one is only sampled, then plays a
 * random shot from it through do_uct; in position space, dive_try_node moves to ever finer nodes
 * until one plays a candidate. On the way back, the records and nodes passed through take in the
 * same value. Workers share these entries through the tables, so a new one is filled before its
 * key or pointer is published.
 */
#include "search/division.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "search/search_params.h"
#include "search/selection.h"
#include "search/spin_lock.h"
#include "search/uct.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

// Division stops at records of level 2: their quarters (three by three
// shots) are only sampled.
constexpr int MIN_DIVIDED_LEVEL = SEARCH_PARAMS.division.minDividedLevel;
constexpr float DIVIDE_AFTER_VISITS = SEARCH_PARAMS.division.divideAfterVisits;
constexpr double REFINE_AFTER_VISITS = SEARCH_PARAMS.division.refineAfterVisits;
constexpr int FINEST_REFINED_LEVEL = SEARCH_PARAMS.division.finestRefinedLevel;
// A refined node starts with a third of the coarser node's experience.
constexpr float SEED_SHARE = SEARCH_PARAMS.division.seedShare;

constexpr int32_t KIND_MASK = KillerMove::KIND_MASK;

// The finer node of a position, seeded from the coarser node `coarse`.
void initialiseRefinedNode(RecursiveNode& fine, uint64_t key, int level, const ThinkBoard& b, RecursiveNode& coarse) {
    // Claimed entries are all zero bytes: the candidates start cleared.
    fine.lock.store(0, RELAXED);
    fine.hashLevel = level;
    fine.shotsLeft = b.shotsLeft;
    fine.childCount = pushKiller(fine.children, b);
    fine.visitTotal = 0.0;
    // Seeding needs candidates on both sides, since seedSource falls back to index 0. Otherwise
    // the node starts with no experience.
    if (fine.childCount >= 1 && coarse.childCount >= 1) {
        double total = 0.0;
        for (int i = 0; i < fine.childCount; ++i) {
            KillerChild& c = fine.children[i];
            const KillerChild& s = coarse.children[seedSource(coarse, c.code)];
            // With a share of one third, 30 coarse visits become 10. Scaling all three sums alike
            // keeps the mean value unchanged.
            c.visits = loadRelaxed(s.visits) * SEED_SHARE;
            c.valueSum = loadRelaxed(s.valueSum) * SEED_SHARE;
            c.squareSum = loadRelaxed(s.squareSum) * SEED_SHARE;
            total += c.visits;
        }
        // Summed from the seeded candidates, not scaled from the coarse total: the two lists may
        // differ, and several fine candidates may draw on the same coarse one.
        fine.visitTotal = total;
    }
    fine.parent = reinterpret_cast<uintptr_t>(&coarse);
    // Comes last, so that a worker finding the key sees a complete node.
    publishKey(fine, key);
}

// The node one hash level finer than `node` for this position, or null when
// the node is not ready to refine or the finer node cannot be had.
RecursiveNode* finerNode(const ThinkBoard& b, RecursiveNode& node, SearchTables& tables) {
    // A finer level has a smaller number, and each refinement lowers it by one, which bounds the
    // recursion in dive_try_node.
    if (!(loadRelaxed(node.visitTotal) > REFINE_AFTER_VISITS) || node.hashLevel <= FINEST_REFINED_LEVEL) return nullptr;
    const int level = node.hashLevel - 1;
    const uint64_t key = positionKey(b, level);
    const Lookup<RecursiveNode> found = tables.lookupBoard(key);
    // An entry under this key but of another level is not this position's finer node; null makes
    // the caller play at the coarser one.
    if (found.status == LookupStatus::Found) return found.entry->hashLevel == level ? found.entry : nullptr;
    if (found.status == LookupStatus::Claimed) {
        initialiseRefinedNode(*found.entry, key, level, b, node);
        return found.entry;
    }
    return nullptr;
}

// Picks a candidate, turns its code into a shot and plays it out. The code is returned with the
// value so that coarser nodes, whose lists may be ordered differently, can find the same
// candidate.
KillerResult nodeStep(ThinkBoard& board, RecursiveNode& node, int treeLevels, int shotBudget, const Worker& worker) {
    const int index = selectCandidate(node, &worker.tools.dsfmt);
    const int32_t code = node.children[index].code;
    fMoveXY<double> shot{0.0, 0.0, 0};
    genKiller(board, KillerMove{code}, &shot);
    const double value = do_uct<ThinkBoard, fMoveXY<double>>(board, shot, treeLevels, shotBudget, worker);
    // Without candidates the all-zero candidate 0 was played; nothing to record.
    if (node.childCount >= 1) recordAtNode(node, index, value);
    return {code, value};
}

}  // namespace

int candidateWithCode(const RecursiveNode& node, int32_t code) {
    for (int i = 0; i < node.childCount; ++i)
        if (node.children[i].code == code) return i;
    return -1;
}

// Codes that agree under KIND_MASK but differ in other bits count as the same kind, and the first
// such candidate wins. The last resort, 0, is meaningful only if the coarse node has a candidate.
int seedSource(const RecursiveNode& coarse, int32_t code) {
    const int same = candidateWithCode(coarse, code);
    if (same >= 0) return same;
    for (int i = 0; i < coarse.childCount; ++i)
        if ((coarse.children[i].code & KIND_MASK) == (code & KIND_MASK)) return i;
    return 0;
}

// Nothing decays here, unlike in RecursiveDivChild::recordResult. A value of 0.5 adds 1 to the
// visits, 0.5 to the value sum and 0.25 to the square sum. The lock keeps concurrent updates from
// losing one another's additions.
void recordAtNode(RecursiveNode& node, int index, double value) {
    spinLock(node.lock);
    KillerChild& c = node.children[index];
    noteSharedWrite(&c);
    storeRelaxed(c.visits, static_cast<float>(c.visits + 1.0));
    storeRelaxed(c.valueSum, static_cast<float>(c.valueSum + value));
    storeRelaxed(c.squareSum, static_cast<float>(c.squareSum + value * value));
    storeRelaxed(node.visitTotal, node.visitTotal + 1.0);
    spinUnlock(node.lock);
}

MoveRecord* divisionChild(MoveRecord& parent, int k, const ThinkBoard& board, SearchTables& tables) {
    std::atomic<MoveRecord*>& slot = parent.slot[k].child;
    if (MoveRecord* existing = slot.load(std::memory_order_acquire)) return existing;
    const MoveXY quarter = parent.cell.part(k);
    const uint64_t key = cellKey(board, quarter);
    const Lookup<MoveRecord> found = tables.lookupCell(key);
    // The slot stays null, so the quarter is sampled this time and a later playout tries again.
    if (found.status == LookupStatus::None) return nullptr;
    MoveRecord& record = *found.entry;
    if (found.status == LookupStatus::Claimed) {
        // The key stays "being initialised" until the statistics are set.
        record.resetStats(KEY_BEING_INITIALISED, quarter);
        publishKey(record, key);
    } else {
        // A record found again starts over; resetStats releases the lock.
        spinLock(record.lock);
        record.resetStats(key, quarter);
    }
    MoveRecord* expected = nullptr;
    // If another worker filled the slot first, the exchange fails and loads that worker's pointer
    // into `expected`, which is returned instead. Release order makes the record's contents
    // visible to the acquire load above.
    if (slot.compare_exchange_strong(expected, &record, std::memory_order_acq_rel, std::memory_order_acquire))
        return &record;
    return expected;
}

MoveRecord* divisionFor(MoveRecord& parent, int k, const ThinkBoard& board, int divisionBudget, SearchTables& tables) {
    if (parent.slot[k].visits.load(RELAXED) > DIVIDE_AFTER_VISITS && divisionBudget > 0 &&
        parent.cell.level() >= MIN_DIVIDED_LEVEL)
        return divisionChild(parent, k, board, tables);
    return nullptr;
}

template <class Board, class Record>
double dive_try_child(Board& board, Record& record, int divisionBudget, const Worker& worker) {
    const int k = record.selectSubCell(&worker.tools.dsfmt);
    double value;
    if (Record* child = divisionFor(record, k, board, divisionBudget, worker.search.tables)) {
        // The budget drops by one per level: starting at 2, a playout can pass through at most two
        // child records below the first.
        value = dive_try_child(board, *child, divisionBudget - 1, worker);
    } else {
        const MoveXY shot = record.cell.part(k).genNR(&worker.tools.dsfmt);
        value = do_uct<ThinkBoard, MoveXY>(board, shot, ROOT_TREE_LEVELS, ROOT_SHOT_BUDGET, worker);
    }
    // Runs after the recursion returns, so the deepest record is updated first, and no record's
    // lock is held during the playout.
    record.recordResult(k, value);
    return value;
}

// Under NODE_MAY_REFINE the finest available node plays the shot, and each coarser one records the
// result while the recursion unwinds. A coarser node lacking the played code records nothing but
// still passes the result up. Other modes play at the given node directly.
template <int NodeMode, class Board, class Node>
KillerResult dive_try_node(Board& board, Node& node, int treeLevels, int shotBudget, const Worker& worker) {
    if constexpr (NodeMode == NODE_MAY_REFINE) {
        if (RecursiveNode* fine = finerNode(board, node, worker.search.tables)) {
            const KillerResult r = dive_try_node<NODE_MAY_REFINE>(board, *fine, treeLevels, shotBudget, worker);
            // The coarser list was built for a nearby position and may differ:
            // the played candidate is recognised by its full code.
            const int index = candidateWithCode(node, r.code);
            if (index >= 0) recordAtNode(node, index, r.value);
            return r;
        }
    }
    return nodeStep(board, node, treeLevels, shotBudget, worker);
}

// The template bodies live in this file, so another combination of mode, board and record used
// elsewhere needs its own instantiation here to link.
template double dive_try_child<ThinkBoard, MoveRecord>(ThinkBoard&, MoveRecord&, int, const Worker&);
template KillerResult dive_try_node<NODE_MAY_REFINE, ThinkBoard, RecursiveNode>(ThinkBoard&, RecursiveNode&, int, int,
                                                                                const Worker&);
template KillerResult dive_try_node<NODE_RESERVED, ThinkBoard, RecursiveNode>(ThinkBoard&, RecursiveNode&, int, int,
                                                                              const Worker&);

}  // namespace Pebblon::Brumo
