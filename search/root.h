// The root of one search and the worker loop that searches it.
//
// The move decision zeroes the root, adds the candidate cells, sets the
// thinking time, runs mc_thread on the workers and reads the root after the
// join. Workers share only the root, the read-only root board, the two
// transposition tables and the read-only global tables.
#pragma once

#include <cassert>
#include <atomic>
#include <cstdint>

#include "physics/board/think_board.h"
#include "search/move_xy.h"
#include "search/random.h"
#include "search/search_context.h"
#include "search/transposition.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

// Microseconds on a clock that only moves forward; workers measure their
// thinking time on it. Tests inject their own.
using SearchClock = int64_t (*)();
int64_t monotonicMicros();

template <class M>
struct RootNode;

template <>
struct RootNode<MoveXY> {
    MoveRecord cells[ROOT_CANDIDATE_CAPACITY];
    int32_t childCount = 0;
    // Every playout adds to `playouts`, and every worker reads the fields
    // around it after every playout: the counter has a cache line of its
    // own, so the additions do not keep taking the line the others are read
    // from.
    alignas(CACHE_LINE_BYTES) std::atomic<uint32_t> playouts{0};  // results recorded at the root
    alignas(CACHE_LINE_BYTES) std::atomic<int32_t> stop{0};       // set once by the first worker whose time is up
    uint64_t timeLimitMs = 0;                                     // thinking time of each worker
    // A fixed amount of work instead of a time budget, for benches: workers
    // stop once this many playouts are recorded; 0 = no limit.
    uint32_t playoutLimit = 0;
    SearchClock clock = monotonicMicros;

    // Zeroes the counters before the children of a new search are added.
    void clear() {
        childCount = 0;
        playouts.store(0, std::memory_order_relaxed);
        stop.store(0, std::memory_order_relaxed);
    }

    // Appends a candidate cell; the caller adds at most
    // ROOT_CANDIDATE_CAPACITY.
    template <class Board, class Move>
    void addChild(const Board& board, const Move& cell) {
        assert(childCount >= 0 && childCount < ROOT_CANDIDATE_CAPACITY);
        cells[childCount].resetStats(cellKey(board, cell), cell);
        ++childCount;
    }
};

// The worker body: searches until its time (or the playout limit) is used
// up or another worker has set `stop`. Always returns 0. The clock, the
// playout count and `stop` are looked at after every iteration: with eight
// workers sharing two cores and another process on one of them, a stride of
// 16 iterations took up to 100 ms of wall time, and the first worker to see
// its time up and the others finishing their strides each added one.
template <class Root>
int mc_thread(int index, Root* root, const ThinkBoard* board, SearchContext* search);

extern template int mc_thread<RootNode<MoveXY>>(int, RootNode<MoveXY>*, const ThinkBoard*, SearchContext*);

// The root cell an iteration searches: with one cell that cell; with two the
// less tried; with more, every cell until it has about 16 decayed results,
// then an exploration bonus that fades with the visits of the cell's best
// quarter.
// Milliseconds between two clock readings, as the workers compute it: whole
// seconds times 1000 plus the microsecond difference divided by 1000, in
// 32-bit signed arithmetic. A clock going backwards gives a negative value,
// which as unsigned exceeds any limit.
int64_t elapsedMs(int64_t startMicros, int64_t nowMicros);

}  // namespace Pebblon::Brumo
