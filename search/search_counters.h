// Where search workers wait on or disturb each other, counted in a build
// configured with -DPEBBLON_SEARCH_COUNTERS=ON (for benches). In every other
// build the counting calls compile to nothing and nothing below holds state.
// In a counting build the events are noted where they happen, in the spin
// locks and table look-ups, which do not see the worker: the counts are kept
// per thread (and the last writer of each cache line in one table for the
// process) until the worker stops and adds them to its search context's
// totals.
#pragma once

#include <atomic>
#include <cstdint>

namespace Pebblon {

enum class SearchEvent : int {
    LockTaken,      // statistics spin locks acquired
    LockContended,  // of those, found held by another worker first
    LockPause,      // pauses while waiting for a lock
    LockYield,      // time slices given up while waiting for a lock
    KeyWait,        // waits for another worker to publish a claimed entry's key
    Claim,          // table entries claimed
    ClaimLost,      // claims lost to another worker's claim of the same entry
    LineHandover,   // writes to a shared cache line that another worker wrote last
    Count
};

inline constexpr int SEARCH_EVENT_KINDS = static_cast<int>(SearchEvent::Count);

#ifdef PEBBLON_SEARCH_COUNTERS
inline constexpr bool SEARCH_COUNTERS_ENABLED = true;
#else
inline constexpr bool SEARCH_COUNTERS_ENABLED = false;
#endif

struct SearchCounts {
    uint64_t n[SEARCH_EVENT_KINDS]{};
};

namespace detail {
inline thread_local SearchCounts threadSearchCounts;
inline thread_local int threadWorker = -1;
void noteLineWrite(const void* address);
}  // namespace detail

inline void countSearchEvent(SearchEvent e, uint64_t times = 1) {
    if constexpr (SEARCH_COUNTERS_ENABLED) detail::threadSearchCounts.n[static_cast<int>(e)] += times;
}

// A write by this worker to shared search state at `address`: counted as a
// handover when a different worker wrote that cache line last.
inline void noteSharedWrite(const void* address) {
    if constexpr (SEARCH_COUNTERS_ENABLED) detail::noteLineWrite(address);
}

// Names the calling thread as worker `index` for the handover count.
inline void setCountingWorker(int index) {
    if constexpr (SEARCH_COUNTERS_ENABLED) detail::threadWorker = index;
}

// The counts of a search context's workers, added up as each worker stops.
struct SearchCountTotals {
    std::atomic<uint64_t> n[SEARCH_EVENT_KINDS]{};
};

// Adds the calling worker's counts to `totals` and zeroes them.
void flushSearchCounts(SearchCountTotals& totals);
// The totals since the last call; zeroes them.
SearchCounts takeSearchCounts(SearchCountTotals& totals);
const char* searchEventName(SearchEvent e);

}  // namespace Pebblon
