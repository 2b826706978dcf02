// Lookup, claim and reset of the two transposition tables.
#include <gtest/gtest.h>

#include <cstring>

#include "search/transposition.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo {
namespace {

// Checks the raw object bytes, so keys, locks, padding and unnamed fields count too. A field added
// to a node or record later is covered without touching the tests, and a float left at -0.0 fails
// because its sign bit is set.
bool allZeroBytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

// Every test works on the shared tables from testTables() and asserts absolute counts, so each one
// must start from 16 board entries and no move records. Tests may therefore leave claims
// unpublished or counters altered when they end.
class TranspositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testTables().resetBoardTable();
        testTables().clearMoveTable();
    }
    // Resets again afterwards because the tables outlive the fixture, and tests elsewhere in the
    // same process would otherwise meet these keys and counts.
    void TearDown() override {
        testTables().resetBoardTable();
        testTables().clearMoveTable();
    }
};

TEST_F(TranspositionTest, ResetBuildsTheSixteenEmptySheetNodes) {
    EXPECT_EQ(testTables().boardTableUsed(), 16u);
    const RecursiveNode& three = testTables().bdTT[3];
    EXPECT_EQ(three.shotsLeft, 3);
    EXPECT_EQ(three.childCount, 2);
    // The low byte of a child's code is compared alone, so whatever the higher bits hold does not
    // matter here.
    EXPECT_EQ(three.children[0].code & 0xFF, 3);  // SHORT_TEE_SHOT_R
    EXPECT_EQ(three.children[1].code & 0xFF, 9);  // GUARD_CENTER
    const RecursiveNode& four = testTables().bdTT[4];
    EXPECT_EQ(four.children[0].code & 0xFF, 5);   // RIGHT_SIDE_SHOT_R
    EXPECT_EQ(four.children[1].code & 0xFF, 10);  // GUARD_RIGHT
    for (uint32_t e = 0; e < RESERVED_BOARD_ENTRIES; ++e) {
        const RecursiveNode& n = testTables().bdTT[e];
        SCOPED_TRACE(e);
        EXPECT_EQ(n.parent, NO_PARENT);
        // A reserved node's key equals its index, which is also its number of shots left. Entry 0
        // therefore holds key 0 while in use.
        EXPECT_EQ(n.key.load(), e);
        EXPECT_EQ(n.shotsLeft, static_cast<int>(e));
        EXPECT_EQ(n.hashLevel, 0);
        EXPECT_EQ(n.visitTotal, 0.0);
        EXPECT_EQ(n.lock.load(), 0);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(n.children[c].visits, 0.0f);
            EXPECT_EQ(n.children[c].valueSum, 0.0f);
            EXPECT_EQ(n.children[c].squareSum, 0.0f);
        }
        // The first two children are left out because their codes are not zero. The rest of the
        // array must be blank, since childCount is 2.
        EXPECT_TRUE(allZeroBytes(&n.children[2], sizeof n.children - 2 * sizeof n.children[0]));
    }
}

TEST_F(TranspositionTest, ResetEmptiesEveryEntryTheDecisionUsed) {
    // Stats written into a reserved node, a claimed node and a claimed record.
    testTables().bdTT[7].children[0].visits = 3.0f;
    // Node 7 is reserved, so writing to it adds nothing to the used count. The reset has to
    // rebuild such nodes, not just wipe the claimed ones.
    testTables().bdTT[7].visitTotal = 3.0;
    const Lookup<RecursiveNode> node = testTables().lookupBoard(0x1234567890ull);
    ASSERT_EQ(node.status, LookupStatus::Claimed);
    node.entry->childCount = 5;
    node.entry->visitTotal = 9.0;
    publishKey(*node.entry, 0x1234567890ull);
    const Lookup<MoveRecord> rec = testTables().lookupCell(77);
    ASSERT_EQ(rec.status, LookupStatus::Claimed);
    // Passing KEY_BEING_INITIALISED keeps the record marked as unfinished while its fields are
    // filled. The real key goes in last, through publishKey, because a lookup that finds it may
    // read the record at once.
    rec.entry->resetStats(KEY_BEING_INITIALISED, MoveXY::wholeSpace(1));
    publishKey(*rec.entry, 77);
    // 16 reserved nodes plus the one claim.
    EXPECT_EQ(testTables().boardTableUsed(), 17u);
    EXPECT_EQ(testTables().moveTableUsed(), 1u);

    testTables().resetBoardTable();
    testTables().clearMoveTable();
    EXPECT_EQ(testTables().boardTableUsed(), 16u);
    EXPECT_EQ(testTables().moveTableUsed(), 0u);
    // The entry pointers from before the reset are read again here: zero bytes include the key,
    // which makes the entry free.
    EXPECT_TRUE(allZeroBytes(node.entry, sizeof *node.entry));
    EXPECT_TRUE(allZeroBytes(rec.entry, sizeof *rec.entry));
    EXPECT_EQ(testTables().bdTT[7].children[0].visits, 0.0f);
    EXPECT_EQ(testTables().bdTT[7].visitTotal, 0.0);
    EXPECT_EQ(testTables().bdTT[7].childCount, 2);
    // The same keys are claimed afresh.
    EXPECT_EQ(testTables().lookupBoard(0x1234567890ull).status, LookupStatus::Claimed);
    EXPECT_EQ(testTables().lookupCell(77).status, LookupStatus::Claimed);
}

TEST_F(TranspositionTest, PublishedKeysAreFoundAtTheirEntry) {
    struct Case {
        uint64_t key;
        uint32_t bucket;
    };
    // testTables().bdTT buckets by the low 32 bits modulo the prime; the high bits only
    // tell keys apart.
    const Case cases[] = {
        {1048579ull * 3 + 20, 20}, {(5ull << 32) | 1048600u, 21}, {0xFFFFFFFFull, 0xFFFFFFFFu % 1048579u}};
    for (const Case& c : cases) {
        const Lookup<RecursiveNode> claimed = testTables().lookupBoard(c.key);
        ASSERT_EQ(claimed.status, LookupStatus::Claimed);
        EXPECT_EQ(claimed.entry, &testTables().bdTT[c.bucket]);
        publishKey(*claimed.entry, c.key);
        const Lookup<RecursiveNode> found = testTables().lookupBoard(c.key);
        EXPECT_EQ(found.status, LookupStatus::Found);
        EXPECT_EQ(found.entry, claimed.entry);
    }
    // Finding a key again does not count as a use, so six lookups add three.
    EXPECT_EQ(testTables().boardTableUsed(), 16u + 3u);
}

TEST_F(TranspositionTest, AFullProbeRunReturnsNone) {
    // Five keys sharing one bucket fill its probe run; a sixth finds none
    // although the table is nearly empty.
    for (uint64_t j = 0; j < 5; ++j) {
        // Adding multiples of 2^17 = 131072 leaves the low 17 bits at 500, so the keys share
        // bucket 500 and fill entries 500 to 504 in turn.
        const uint64_t key = 500 + (j << 17);
        const Lookup<MoveRecord> r = testTables().lookupCell(key);
        ASSERT_EQ(r.status, LookupStatus::Claimed) << j;
        EXPECT_EQ(r.entry, &testTables().mvTT[500 + j]);
        publishKey(*r.entry, key);
    }
    EXPECT_EQ(testTables().lookupCell(500 + (5ull << 17)).status, LookupStatus::None);
    // The key in the last entry of the run is still found, and the failed lookup before it must
    // not have raised the count checked next.
    EXPECT_EQ(testTables().lookupCell(500 + (4ull << 17)).status, LookupStatus::Found);
    EXPECT_EQ(testTables().moveTableUsed(), 5u);

    for (uint64_t j = 0; j < 5; ++j) {
        // The low 32 bits stay 3000, so the keys differ only in the half that bucketing ignores.
        const uint64_t key = 3000 + (j << 32);
        const Lookup<RecursiveNode> r = testTables().lookupBoard(key);
        ASSERT_EQ(r.status, LookupStatus::Claimed) << j;
        publishKey(*r.entry, key);
    }
    EXPECT_EQ(testTables().lookupBoard(3000 + (9ull << 32)).status, LookupStatus::None);
}

TEST_F(TranspositionTest, ProbesNeverTakeTheEmptySheetNodes) {
    // Entry 0 holds key 0, which would otherwise read as a free entry, and
    // entries 1..15 hold keys equal to their shotsLeft: runs that would
    // cover them start at entry 16.
    const uint64_t bucketZero = 1048579ull << 8;
    const Lookup<RecursiveNode> r = testTables().lookupBoard(bucketZero);
    ASSERT_EQ(r.status, LookupStatus::Claimed);
    EXPECT_EQ(r.entry, &testTables().bdTT[16]);
    publishKey(*r.entry, bucketZero);
    EXPECT_EQ(testTables().lookupBoard(3).status, LookupStatus::Claimed);  // key 3 is not entry 3
    EXPECT_EQ(testTables().bdTT[0].childCount, 2);
    EXPECT_EQ(testTables().bdTT[0].key.load(), 0u);
}

TEST_F(TranspositionTest, MoveTableStopsClaimingPastItsLimit) {
    // One key per bucket: every claim up to the limit succeeds.
    uint32_t claims = 0;
    // The test is <= because a claim is still granted when the count equals the limit, so the
    // table ends at MOVE_CLAIM_LIMIT + 1 = 124527. These keys stay below 131072, so none share a
    // bucket.
    for (uint64_t key = 1; claims <= MOVE_CLAIM_LIMIT; ++key) {
        const Lookup<MoveRecord> r = testTables().lookupCell(key);
        ASSERT_EQ(r.status, LookupStatus::Claimed) << key;
        publishKey(*r.entry, key);
        ++claims;
    }
    EXPECT_EQ(testTables().moveTableUsed(), 124527u);
    // Buckets 130000 and 130001 are untouched, so None can only come from the limit and not from a
    // full run.
    EXPECT_EQ(testTables().lookupCell(130000).status, LookupStatus::None);
    EXPECT_EQ(testTables().lookupCell(130001).status, LookupStatus::None);
    EXPECT_EQ(testTables().moveTableUsed(), 124527u);
    const Lookup<MoveRecord> old = testTables().lookupCell(42);
    EXPECT_EQ(old.status, LookupStatus::Found);
    EXPECT_EQ(old.entry, &testTables().mvTT[42]);
    testTables().clearMoveTable();
    EXPECT_EQ(testTables().moveTableUsed(), 0u);
    EXPECT_EQ(testTables().mvTT[42].key.load(), 0u);
    EXPECT_EQ(testTables().lookupCell(130000).status, LookupStatus::Claimed);
}

TEST_F(TranspositionTest, BoardTableStopsClaimingPastItsLimit) {
    // Filling a million 1808-byte nodes would commit the whole table, so the
    // count is brought to the limit directly.
    testTables().bdTT.usedCount.store(BOARD_CLAIM_LIMIT);
    const Lookup<RecursiveNode> last = testTables().lookupBoard(12345);
    ASSERT_EQ(last.status, LookupStatus::Claimed);
    publishKey(*last.entry, 12345);
    EXPECT_EQ(testTables().boardTableUsed(), 996158u);
    EXPECT_EQ(testTables().lookupBoard(54321).status, LookupStatus::None);
    // The limit stops new claims only; a published key can still be looked up.
    EXPECT_EQ(testTables().lookupBoard(12345).status, LookupStatus::Found);
    EXPECT_EQ(testTables().boardTableUsed(), 996158u);
}

}  // namespace
}  // namespace Pebblon::Brumo
