// Shared-record behaviour under several threads. Run in a ThreadSanitizer
// build too: the lock and the relaxed statistics must report no race.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "search/div_record.h"
#include "search/random.h"
#include "search/spin_lock.h"

namespace Pebblon::Brumo {
namespace {

using Record = RecursiveDivChild<MoveXY, 4>;

constexpr int THREADS = 4;
constexpr int UPDATES_PER_THREAD = 300;  // few enough that the total has not converged

TEST(SpinLock, SerialisesPlainWrites) {
    std::atomic<int32_t> lock{0};
    long counter = 0;  // deliberately not atomic: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                spinLock(lock);
                ++counter;
                spinUnlock(lock);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, THREADS * 20000L);
    EXPECT_EQ(lock.load(), 0);
}

TEST(DivRecordConcurrency, NoUpdateIsLost) {
    // Identical results make the final state independent of the order, so in
    // every round the shared record must match a sequential one exactly. The
    // rounds are short so the decayed statistics are still far from their
    // fixed point, where a lost update would no longer show.
    constexpr int ROUNDS = 200;
    constexpr int UPDATES_PER_ROUND = 64;
    constexpr double VALUE = 0.375;
    const MoveXY cell = MoveXY::wholeSpace(0);
    Record sequential;
    sequential.resetStats(1, cell);
    for (int i = 0; i < THREADS * UPDATES_PER_ROUND; ++i) sequential.recordResult(1, VALUE);

    Record shared;
    int round = 0;
    int mismatches = 0;
    // Runs once per phase while every worker waits: check the finished round,
    // then reset for the next.
    auto betweenRounds = [&]() noexcept {
        if (round > 0) {
            const bool same = shared.slot[1].visits.load() == sequential.slot[1].visits.load() &&
                              shared.slot[1].valueSum.load() == sequential.slot[1].valueSum.load() &&
                              shared.slot[1].squareSum.load() == sequential.slot[1].squareSum.load() &&
                              shared.visitTotal.load() == sequential.visitTotal.load() && shared.best.load() == 1 &&
                              shared.lock.load() == 0;
            mismatches += same ? 0 : 1;
        }
        shared.resetStats(1, cell);
        ++round;
    };
    std::barrier sync(THREADS + 1, betweenRounds);

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int r = 0; r < ROUNDS; ++r) {
                sync.arrive_and_wait();
                for (int i = 0; i < UPDATES_PER_ROUND; ++i) shared.recordResult(1, VALUE);
            }
            sync.arrive_and_wait();
        });
    // A reader selecting and diving while the updates run, as the workers do.
    DSFMT g;
    dsfmt_init_gen_rand(&g, 3);
    int picks = 0;
    for (int r = 0; r < ROUNDS; ++r) {
        sync.arrive_and_wait();
        for (int i = 0; i < UPDATES_PER_ROUND; ++i) {
            const int k = shared.selectSubCell(&g);
            const MoveXY best = shared.dive_largest();
            picks += (k >= 0 && k < 4 && (best == cell || best == cell.part(0) || best == cell.part(1))) ? 1 : 0;
        }
    }
    sync.arrive_and_wait();
    for (auto& th : threads) th.join();

    EXPECT_EQ(round, ROUNDS + 1);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(picks, ROUNDS * UPDATES_PER_ROUND);
}

TEST(DivRecordConcurrency, UpdatesOnDifferentQuartersAllLand) {
    // Each thread owns one quarter; the shared total sees every update.
    Record shared, sequential;
    shared.resetStats(1, MoveXY::wholeSpace(1));
    sequential.resetStats(1, MoveXY::wholeSpace(1));
    for (int i = 0; i < UPDATES_PER_THREAD; ++i)
        for (int k = 0; k < 4; ++k) sequential.recordResult(k, 0.25 * k);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&shared, k] {
            for (int i = 0; i < UPDATES_PER_THREAD; ++i) shared.recordResult(k, 0.25 * k);
        });
    for (auto& th : threads) th.join();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shared.slot[k].visits.load(), sequential.slot[k].visits.load()) << k;
        EXPECT_EQ(shared.slot[k].valueSum.load(), sequential.slot[k].valueSum.load()) << k;
    }
    // Every update applies the same step to the total, whatever the quarter.
    EXPECT_EQ(shared.visitTotal.load(), sequential.visitTotal.load());
    EXPECT_EQ(shared.best.load(), 3);
}

}  // namespace
}  // namespace Pebblon::Brumo
