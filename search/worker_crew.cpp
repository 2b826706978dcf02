#include "search/worker_crew.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Pebblon::Brumo {

namespace {
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);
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
            body(k);
            done_[k].store(true, std::memory_order_release);
            std::lock_guard<std::mutex> hold(mutex_);
            if (--running_ == 0) allDone_.notify_all();
        });
    }
}

bool WorkerCrew::awaitAll(const std::function<bool()>& giveUp) {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        if (allDone_.wait_for(hold, POLL_INTERVAL, [this] { return running_ == 0; })) return true;
        if (giveUp()) return false;
    }
}

void WorkerCrew::joinAll() {
    for (int k = 0; k < count_; ++k)
        if (threads_[k].joinable()) threads_[k].join();
    count_ = 0;
}

}  // namespace Pebblon::Brumo
