/*
 * Starts three workers of a crew, has each count its run and record its nice value, and checks
 * both once awaitAll has returned.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "search/worker_crew.h"

namespace Pebblon::Brumo {
namespace {

// Linux keeps nice per thread, so the thread id gives the calling thread's own value.
int threadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(WorkerCrew, EveryWorkerRunsOnceBelowTheCallersPriority) {
    const int callerNice = threadNice();
    std::atomic<int> ran[WORKER_COUNT]{};
    std::atomic<int> nice[WORKER_COUNT]{};
    WorkerCrew crew;
    crew.start(3, [&](int k) {
        ran[k].fetch_add(1);
        nice[k].store(threadNice());
    });
    EXPECT_TRUE(crew.awaitAll(std::nullopt));
    for (int k = 0; k < WORKER_COUNT; ++k) {
        EXPECT_EQ(ran[k].load(), k < 3 ? 1 : 0) << "worker " << k;
        if (k < 3) {
            EXPECT_TRUE(crew.finished(k));
            // 19 is the weakest nice value: a caller at 16 expects 19, not 21.
            EXPECT_EQ(nice[k].load(), std::min(callerNice + 5, 19)) << "worker " << k;
        }
    }
    EXPECT_EQ(threadNice(), callerNice) << "the caller keeps its own priority";
    crew.joinAll();
}

}  // namespace
}  // namespace Pebblon::Brumo
