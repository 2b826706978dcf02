// RecursiveDivChild<MoveXY,4>: decayed statistics of a shot-space cell that
// the search divides into its four quarter cells (MoveXY::part).
//
// Shared by the eight workers. recordResult is the only writer of the
// statistics and holds the record's spin lock for one update; selectSubCell
// and dive_largest read without the lock and may see a value from just before
// or during an update, which the search tolerates. Every field is a relaxed
// atomic so that such reads are never torn.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/move_xy.h"
#include "search/random.h"

namespace Pebblon::Brumo {

template <class M, int N>
struct RecursiveDivChild;

// Aligned to cache lines: neighbouring root cells and table records are
// updated by different workers, and an update must not steal a line holding
// part of the neighbour.
template <>
struct alignas(CACHE_LINE_BYTES) RecursiveDivChild<MoveXY, 4> {
    static constexpr int SLOTS = 4;

    struct SubCellStats {
        std::atomic<RecursiveDivChild*> child;  // divides this quarter further; null until then
        std::atomic<float> visits;              // decayed count of results
        std::atomic<float> valueSum;            // decayed sum of results
        std::atomic<float> squareSum;           // decayed sum of squared results
    };

    std::atomic<uint64_t> key;      // table key; 0 = free slot
    SubCellStats slot[SLOTS];       // one per quarter, indexed as MoveXY::part
    std::atomic<float> visitTotal;  // decayed count over the whole cell; 4.0 = never updated
    MoveXY cell;                    // the divided cell (quarters are one level lower)
    std::atomic<int32_t> best;      // quarter with the highest mean so far
    std::atomic<int32_t> lock;      // spin lock word, 0 = free

    // Initial state: no children, each quarter one pseudo-visit of value 0
    // (square sum 0.25), visitTotal 4, best 0. The lock word is stored last,
    // as 0 with release order: a thread that took the lock of a found record
    // to reset it has released the lock by this call and must not unlock again.
    void resetStats(uint64_t newKey, MoveXY newCell);

    // The quarter to try next, by the rule of search/selection.h.
    int selectSubCell(DSFMT* rng) const;

    // Adds result `value` to quarter `index` under the lock: the quarter's
    // statistics decay by 0.995 before the update, the total by 0.995^(1/4),
    // and `best` moves to this quarter when its mean is strictly higher.
    void recordResult(int index, double value);

    // The best region found under this record: following `best` through the
    // child records, the first quarter that is not divided further, or the
    // record's own cell when it holds no result or cannot be divided.
    MoveXY dive_largest() const;
};

static_assert(sizeof(RecursiveDivChild<MoveXY, 4>) == 128);
static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<RecursiveDivChild<MoveXY, 4>*>::is_always_lock_free);

}  // namespace Pebblon::Brumo
