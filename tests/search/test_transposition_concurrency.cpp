// Claims under contention: one owner per key, counts that add up, and no
// entry seen as found before its claimer finished it. Run in the
// ThreadSanitizer build too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "search/transposition.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo {
namespace {

constexpr int THREADS = 6;
constexpr int KEYS = 3000;

// Keys crowd 400 buckets, 7 or 8 keys each, 8 entries apart: each bucket's
// probe run of 5 entries is contested and holds exactly 5 of its keys.
constexpr int BUCKETS = 400;
uint64_t keyOf(int i) {
    return 1000 + static_cast<uint64_t>(i % BUCKETS) * 8 + (static_cast<uint64_t>(i / BUCKETS + 1) << 17);
}

// What the claimer writes before publishing; a finder must see it.
MoveXY cellOf(int i) { return MoveXY::make(i % 65536, 7, i & 1, 9); }

TEST(TranspositionConcurrency, EachKeyIsClaimedOnceAndFoundComplete) {
    testTables().clearMoveTable();
    std::atomic<int> claimsOf[KEYS] = {};
    std::atomic<int> incomplete{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < KEYS; ++n) {
                // Each thread walks the keys in its own order.
                const int i = (n * 7 + t * 911) % KEYS;
                const Lookup<MoveRecord> r = testTables().lookupCell(keyOf(i));
                if (r.status == LookupStatus::Claimed) {
                    r.entry->resetStats(KEY_BEING_INITIALISED, cellOf(i));
                    publishKey(*r.entry, keyOf(i));
                    claimsOf[i].fetch_add(1);
                } else if (r.status == LookupStatus::Found) {
                    if (!(r.entry->cell == cellOf(i)) || r.entry->visitTotal.load(std::memory_order_relaxed) != 4.0f)
                        incomplete.fetch_add(1);
                }
            }
        });
    for (auto& th : threads) th.join();

    int claimed = 0;
    for (int i = 0; i < KEYS; ++i) {
        EXPECT_LE(claimsOf[i].load(), 1) << i;
        claimed += claimsOf[i].load();
    }
    EXPECT_EQ(incomplete.load(), 0);
    EXPECT_EQ(testTables().moveTableUsed(), static_cast<uint32_t>(claimed));
    EXPECT_EQ(claimed, BUCKETS * PROBE_RUN);
    // Every claimed key is found afterwards at a single entry.
    for (int i = 0; i < KEYS; ++i) {
        if (claimsOf[i].load() == 0) continue;
        const Lookup<MoveRecord> r = testTables().lookupCell(keyOf(i));
        ASSERT_EQ(r.status, LookupStatus::Found) << i;
        EXPECT_TRUE(r.entry->cell == cellOf(i)) << i;
    }
    testTables().clearMoveTable();
}

TEST(TranspositionConcurrency, TheLimitHoldsWhenWorkersClaimTogether) {
    testTables().resetBoardTable();
    // Room for exactly 40 more claims.
    testTables().bdTT.usedCount.store(BOARD_CLAIM_LIMIT - 39);
    std::atomic<int> claims{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 50; ++n) {
                const uint64_t key = 100000 + static_cast<uint64_t>(t) * 1000 + static_cast<uint64_t>(n) * 7;
                const Lookup<RecursiveNode> r = testTables().lookupBoard(key);
                if (r.status == LookupStatus::Claimed) {
                    publishKey(*r.entry, key);
                    claims.fetch_add(1);
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(claims.load(), 40);
    EXPECT_EQ(testTables().boardTableUsed(), BOARD_CLAIM_LIMIT + 1);
    testTables().resetBoardTable();
    EXPECT_EQ(testTables().boardTableUsed(), 16u);
}

}  // namespace
}  // namespace Pebblon::Brumo
