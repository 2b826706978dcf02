// One-word spin lock for the search's shared statistics records. A lock is
// held only for one statistics update, so waiting is short; but eight workers
// share two cores, so a waiter pauses first and then yields its time slice to
// let the holder run.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "search/search_counters.h"

namespace Pebblon {

inline constexpr int SPIN_LOCK_PAUSES_BEFORE_YIELD = 32;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// 0 = free, 1 = held.
inline void spinLock(std::atomic<int32_t>& lock) {
    countSearchEvent(SearchEvent::LockTaken);
    noteSharedWrite(&lock);
    if (lock.exchange(1, std::memory_order_acquire) == 0) return;
    countSearchEvent(SearchEvent::LockContended);
    do {
        int spins = 0;
        while (lock.load(std::memory_order_relaxed) == 1) {
            if (++spins < SPIN_LOCK_PAUSES_BEFORE_YIELD) {
                countSearchEvent(SearchEvent::LockPause);
                cpuRelax();
            } else {
                countSearchEvent(SearchEvent::LockYield);
                std::this_thread::yield();
            }
        }
    } while (lock.exchange(1, std::memory_order_acquire) == 1);
}

inline void spinUnlock(std::atomic<int32_t>& lock) { lock.store(0, std::memory_order_release); }

}  // namespace Pebblon
