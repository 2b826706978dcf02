#include "search/div_record.h"

#include <cmath>

#include "search/search_params.h"
#include "search/selection.h"
#include "search/spin_lock.h"

namespace Pebblon::Brumo {

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

constexpr float INITIAL_VISITS = SEARCH_PARAMS.prior.visits;
constexpr float INITIAL_SQUARE_SUM = SEARCH_PARAMS.prior.squareSum;
// Also the mark of a record without results.
constexpr float INITIAL_VISIT_TOTAL = RecursiveDivChild<MoveXY, 4>::SLOTS * INITIAL_VISITS;

// Old results fade so the statistics follow the deepening search below them;
// the total decays at the fourth root of a quarter's rate, since one update
// in four lands on any given quarter.
constexpr double SLOT_DECAY = SEARCH_PARAMS.decay.slot;
constexpr double TOTAL_DECAY = SEARCH_PARAMS.decay.total;

double mean(const RecursiveDivChild<MoveXY, 4>::SubCellStats& s) {
    return static_cast<double>(s.valueSum.load(RELAXED)) / static_cast<double>(s.visits.load(RELAXED));
}

}  // namespace

void RecursiveDivChild<MoveXY, 4>::resetStats(uint64_t newKey, MoveXY newCell) {
    key.store(newKey, RELAXED);
    for (SubCellStats& s : slot) {
        s.child.store(nullptr, RELAXED);
        s.visits.store(INITIAL_VISITS, RELAXED);
        s.valueSum.store(0.0f, RELAXED);
        s.squareSum.store(INITIAL_SQUARE_SUM, RELAXED);
    }
    visitTotal.store(INITIAL_VISIT_TOTAL, RELAXED);
    // A record found again under its key already holds this cell; leaving it
    // untouched then keeps concurrent readers of `cell` race-free.
    if (!(cell == newCell)) cell = newCell;
    best.store(0, RELAXED);
    lock.store(0, std::memory_order_release);
}

int RecursiveDivChild<MoveXY, 4>::selectSubCell(DSFMT* rng) const { return selectQuarter(*this, rng); }

void RecursiveDivChild<MoveXY, 4>::recordResult(int index, double value) {
    spinLock(lock);
    SubCellStats& s = slot[index];
    noteSharedWrite(&s);
    // Each step is stored in single precision before the next one reads it.
    float visits = static_cast<float>(static_cast<double>(s.visits.load(RELAXED)) * SLOT_DECAY);
    float valueSum = static_cast<float>(static_cast<double>(s.valueSum.load(RELAXED)) * SLOT_DECAY);
    float squareSum = static_cast<float>(static_cast<double>(s.squareSum.load(RELAXED)) * SLOT_DECAY);
    visits = static_cast<float>(static_cast<double>(visits) + 1.0);
    valueSum = static_cast<float>(static_cast<double>(valueSum) + value);
    squareSum = static_cast<float>(static_cast<double>(squareSum) + value * value);
    s.visits.store(visits, RELAXED);
    s.valueSum.store(valueSum, RELAXED);
    s.squareSum.store(squareSum, RELAXED);
    visitTotal.store(static_cast<float>(static_cast<double>(visitTotal.load(RELAXED)) * TOTAL_DECAY + 1.0), RELAXED);
    const int current = best.load(RELAXED);
    if (static_cast<double>(valueSum) / static_cast<double>(visits) > mean(slot[current])) best.store(index, RELAXED);
    spinUnlock(lock);
}

MoveXY RecursiveDivChild<MoveXY, 4>::dive_largest() const {
    const RecursiveDivChild* record = this;
    for (;;) {
        if (record->cell.level() <= 1 || record->visitTotal.load(RELAXED) == INITIAL_VISIT_TOTAL) return record->cell;
        const int k = record->best.load(RELAXED);
        // Acquire pairs with the release that publishes a child record.
        const RecursiveDivChild* child = record->slot[k].child.load(std::memory_order_acquire);
        if (child == nullptr) return record->cell.part(k);
        record = child;
    }
}

}  // namespace Pebblon::Brumo
