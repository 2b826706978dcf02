#include "search/worker_crew.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace Pebblon::Brumo {

namespace {
constexpr auto FINAL_STEPS_SPAN = std::chrono::milliseconds(30);
constexpr auto FINAL_STEP = std::chrono::milliseconds(1);
// Workers run a few nice levels below the thread that answers the server, so
// that on a crowded machine the scheduler gives that thread a core as soon as
// its wait ends rather than after the workers' slices: a starved answering
// thread was seen replying 55 ms after every worker had stopped. Linux keeps
// the nice value per thread. Raising it needs no privilege; if it fails the
// worker simply runs at the caller's level.
constexpr int WORKER_NICE_INCREMENT = 5;

void lowerThisThreadsPriority() {
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, self, nice + WORKER_NICE_INCREMENT);
}
}  // namespace

void WorkerCrew::start(int count, std::function<void(int)> body) {
    joinAll();
    count_ = std::clamp(count, 1, WORKER_COUNT);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        running_ = count_;
    }
    for (int k = 0; k < count_; ++k) done_[k].store(false, std::memory_order_relaxed);
    for (int k = 0; k < count_; ++k) {
        threads_[k] = std::thread([this, k, body] {
            lowerThisThreadsPriority();
            body(k);
            done_[k].store(true, std::memory_order_release);
            std::lock_guard<std::mutex> hold(mutex_);
            if (--running_ == 0) allDone_.notify_all();
        });
    }
}

bool WorkerCrew::awaitAll(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock<std::mutex> hold(mutex_);
    const auto allReturned = [this] { return running_ == 0; };
    if (!deadline) {
        allDone_.wait(hold, allReturned);
        return true;
    }
    // One long wait for most of the time, then short steps: on a crowded
    // machine a thread that has just slept one millisecond gets its core back
    // sooner at the deadline than one waking from a wait of the whole budget
    // (docs/measurements.md has the soaks that showed it).
    if (allDone_.wait_until(hold, *deadline - FINAL_STEPS_SPAN, allReturned)) return true;
    while (std::chrono::steady_clock::now() < *deadline)
        if (allDone_.wait_for(hold, FINAL_STEP, allReturned)) return true;
    return allReturned();
}

void WorkerCrew::joinAll() {
    for (int k = 0; k < count_; ++k)
        if (threads_[k].joinable()) threads_[k].join();
    count_ = 0;
}

}  // namespace Pebblon::Brumo
