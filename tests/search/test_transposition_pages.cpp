// How the tables' memory behaves when a search first touches it. A claim
// reads an entry's key before writing it; if the read left a read-only
// mapping behind, the write would have to replace it, and the kernel then
// interrupts every core running a worker to flush the old translation.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

#include "search/transposition.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers touch shadow memory of their own on the first access, which
// adds page faults of their own.
constexpr bool FAULT_COUNTS_ARE_OURS = false;
#else
constexpr bool FAULT_COUNTS_ARE_OURS = true;
#endif

long minorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

bool resident(const void* address) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    unsigned char state = 0;
    return mincore(reinterpret_cast<void*>(start), page, &state) == 0 && (state & 1) != 0;
}

// A bucket of testTables().bdTT whose entry's key lies in a page no lookup has touched.
uint32_t untouchedBucket() {
    for (uint32_t bucket = BOARD_BUCKETS - 1; bucket > RESERVED_BOARD_ENTRIES; bucket -= 97)
        if (!resident(&testTables().bdTT[bucket].key)) return bucket;
    return 0;
}

TEST(TranspositionPages, AClaimInAFreshPageFaultsOnlyOnce) {
    if (!FAULT_COUNTS_ARE_OURS) GTEST_SKIP() << "sanitizer shadow memory faults too";
    testTables().resetBoardTable();
    // A first claim brings the table's counters and claim list into memory.
    ASSERT_EQ(testTables().lookupBoard(RESERVED_BOARD_ENTRIES + 1).status, LookupStatus::Claimed);
    testTables().resetBoardTable();

    const uint32_t bucket = untouchedBucket();
    ASSERT_NE(bucket, 0u) << "every probed page already in memory";
    const long before = minorFaultsOfThisThread();
    const Lookup<RecursiveNode> claim = testTables().lookupBoard(bucket);
    const long faults = minorFaultsOfThisThread() - before;

    ASSERT_EQ(claim.status, LookupStatus::Claimed);
    EXPECT_EQ(claim.entry, &testTables().bdTT[bucket]);
    // One fault maps a writable page; a second would be the write replacing
    // a read-only mapping of the first read.
    EXPECT_EQ(faults, 1);
    testTables().resetBoardTable();
}

}  // namespace
}  // namespace Pebblon::Brumo
