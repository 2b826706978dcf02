// The search workers of one decision.
//
// A reply must not wait on a worker that the scheduler has left without a
// core: with eight workers, two cores and another busy process, the last
// worker to notice the stop flag was seen finishing its playout 60 ms after
// the others. The crew lets the caller stop waiting at a deadline and join
// the late workers later, before anything they use is touched again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "search/workers.h"

namespace Pebblon::Brumo {

class WorkerCrew {
public:
    WorkerCrew() = default;
    WorkerCrew(const WorkerCrew&) = delete;
    WorkerCrew& operator=(const WorkerCrew&) = delete;
    ~WorkerCrew() { joinAll(); }

    // Joins the workers of any earlier start, then runs body(0..count-1) on
    // `count` new threads (count clamped to 1..WORKER_COUNT).
    void start(int count, std::function<void(int)> body);

    // Waits until every worker has returned (true) or the deadline has
    // passed (false); without a deadline, until every worker has returned.
    // Waking every millisecond for the whole wait took a quarter of a lone
    // worker's playouts, so only the last 30 ms are waited in 1 ms steps.
    bool awaitAll(std::optional<std::chrono::steady_clock::time_point> deadline);

    // Whether worker k of the latest start has returned from its body
    // (still true after the join).
    bool finished(int k) const { return done_[k].load(std::memory_order_acquire); }

    // Joins every started worker; afterwards no worker runs.
    void joinAll();

private:
    std::thread threads_[WORKER_COUNT];
    std::atomic<bool> done_[WORKER_COUNT]{};
    int count_ = 0;
    int running_ = 0;  // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable allDone_;
};

}  // namespace Pebblon::Brumo
