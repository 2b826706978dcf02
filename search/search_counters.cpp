/*
 * Counts search events per thread and merges them into shared totals when a worker stops.
 * Handovers are found through a process-wide table holding the last writer of each cache line.
 */
#include "search/search_counters.h"

#include <atomic>
#include <cstddef>

namespace Pebblon {

#ifdef PEBBLON_SEARCH_COUNTERS
namespace {

constexpr int CACHE_LINE_SHIFT = 6;               // 64-byte lines
// With 64-byte lines the slots repeat every 64 MiB, so writes to two lines that far apart can
// count as a handover.
constexpr size_t WRITER_SLOTS = size_t{1} << 20;  // lines told apart; others share a slot

// Last writer (worker + 1, 0 = none) per cache line, hashed by address.
std::atomic<uint8_t> lastWriter[WRITER_SLOTS];

}  // namespace

void detail::noteLineWrite(const void* address) {
    if (threadWorker < 0) return;
    const auto line = reinterpret_cast<uintptr_t>(address) >> CACHE_LINE_SHIFT;
    const auto me = static_cast<uint8_t>(threadWorker + 1);
    std::atomic<uint8_t>& slot = lastWriter[line & (WRITER_SLOTS - 1)];
    // Reading first spares the slot a write while the same worker keeps writing the line.
    if (slot.load(std::memory_order_relaxed) == me) return;
    // A previous value of 0 is a first write, not a handover.
    if (slot.exchange(me, std::memory_order_relaxed) != 0)
        ++threadSearchCounts.n[static_cast<int>(SearchEvent::LineHandover)];
}
#else
void detail::noteLineWrite(const void*) {}
#endif

void flushSearchCounts(SearchCountTotals& totals) {
    if (!SEARCH_COUNTERS_ENABLED) return;
    for (int i = 0; i < SEARCH_EVENT_KINDS; ++i) {
        totals.n[i].fetch_add(detail::threadSearchCounts.n[i], std::memory_order_relaxed);
        detail::threadSearchCounts.n[i] = 0;
    }
}

SearchCounts takeSearchCounts(SearchCountTotals& totals) {
    SearchCounts c;
    // Exchanging reads and zeroes each counter in one step, so a concurrent flush is counted now
    // or next time, never lost.
    for (int i = 0; i < SEARCH_EVENT_KINDS; ++i) c.n[i] = totals.n[i].exchange(0, std::memory_order_relaxed);
    return c;
}

const char* searchEventName(SearchEvent e) {
    static constexpr const char* NAMES[SEARCH_EVENT_KINDS] = {
        "locks", "contended", "pauses", "yields", "key-waits", "claims", "claims-lost", "line-handovers"};
    return NAMES[static_cast<int>(e)];
}

}  // namespace Pebblon
