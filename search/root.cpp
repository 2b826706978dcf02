/*
 * Runs the search loop of each worker until the shared stop flag is set. An iteration picks a root
 * cell and one of its quarters, gets a value by descending into the quarter's division or by
 * playing out a random shot from it, and records that value in the same quarter. Time and playout
 * count are looked at only between iterations, so a playout under way is always finished.
 */
#include "search/root.h"

#include <chrono>
#include <cmath>

#include "search/division.h"
#include "search/search_counters.h"
#include "search/search_params.h"
#include "search/selection.h"
#include "search/uct.h"

namespace Pebblon::Brumo {

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

constexpr int DIVISION_BUDGET = SEARCH_PARAMS.division.budget;

constexpr int64_t MICROS_PER_SECOND = 1000000;

void iterate(RootNode<MoveXY>& root, const ThinkBoard& rootBoard, const Worker& worker) {
    DSFMT* rng = &worker.tools.dsfmt;
    const int j = selectRootCell(root, rng);
    MoveRecord& cell = root.cells[j];
    // Each iteration works on its own copy, because the workers share the root board.
    ThinkBoard board = rootBoard;
    const int k = cell.selectSubCell(rng);
    double value;
    if (MoveRecord* child = divisionFor(cell, k, board, DIVISION_BUDGET, worker.search.tables)) {
        value = dive_try_child(board, *child, DIVISION_BUDGET, worker);
    } else {
        const MoveXY shot = cell.cell.part(k).genNR(rng);
        value = do_uct<ThinkBoard, MoveXY>(board, shot, ROOT_TREE_LEVELS, ROOT_SHOT_BUDGET, worker);
    }
    cell.recordResult(k, value);
    noteSharedWrite(&root.playouts);
    root.playouts.fetch_add(1, RELAXED);
}

}  // namespace

int64_t monotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t elapsedMs(int64_t startMicros, int64_t nowMicros) {
    const auto seconds = [](int64_t t) { return t / MICROS_PER_SECOND; };
    const auto micros = [](int64_t t) { return t % MICROS_PER_SECOND; };
    // Wrapping 32-bit arithmetic, as on the seconds/microseconds clock pair.
    const uint32_t secondsMs = static_cast<uint32_t>(seconds(nowMicros) - seconds(startMicros)) * 1000u;
    // Negative when a second boundary was crossed: from 1900000 to 3100000 the seconds give 2000
    // and this gives -800000, so the result is 1200 ms.
    const int32_t microsDiff = static_cast<int32_t>(micros(nowMicros) - micros(startMicros));
    return static_cast<int32_t>(secondsMs + static_cast<uint32_t>(microsDiff / 1000));
}

template <class Root>
int mc_thread(int index, Root* root, const ThinkBoard* board, SearchContext* search) {
    const int64_t start = root->clock();
    const Worker worker{search->thread_tools[index], *search};
    setCountingWorker(index);
    while (root->stop.load(std::memory_order_seq_cst) == 0) {
        iterate(*root, *board, worker);
        // Other workers may be in mid-playout when the limit is reached, so the final count can
        // exceed it.
        const bool workDone = root->playoutLimit != 0 && root->playouts.load(RELAXED) >= root->playoutLimit;
        const int64_t elapsed = elapsedMs(start, root->clock());
        if (workDone || static_cast<uint64_t>(elapsed) > root->timeLimitMs) {
            root->stop.store(1, std::memory_order_seq_cst);
            break;
        }
    }
    // The counts are thread-local, so they must reach the totals before this thread ends.
    flushSearchCounts(search->countTotals);
    return 0;
}

template int mc_thread<RootNode<MoveXY>>(int, RootNode<MoveXY>*, const ThinkBoard*, SearchContext*);

}  // namespace Pebblon::Brumo
