// The root of the search: cell selection, time control, division of root
// quarters and the worker loop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "search/root.h"
#include "search/selection.h"
#include "test_uct_setup.h"

namespace Pebblon::SearchTests {
namespace {

using namespace Brumo;

constexpr uint64_t NO_TIME_LIMIT = std::numeric_limits<uint64_t>::max();

class RootTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        root_ = std::make_unique<RootNode<MoveXY>>();
        root_->clear();
        root_->timeLimitMs = NO_TIME_LIMIT;
    }
    ThinkBoard board_ = makeBoard({.shotsLeft = 6, .endsLeft = 3}, {{0.5, -3.0}}, {{-0.4, 0.6}});
    std::unique_ptr<RootNode<MoveXY>> root_;

    void addCells(int n) {
        for (int j = 0; j < n; ++j) root_->addChild(board_, MoveXY::make(16384, 4000 + 1000 * j, j & 1, 10));
    }
    void setBest(int j, float total, float visits, float valueSum) {
        MoveRecord& c = root_->cells[j];
        c.visitTotal.store(total);
        c.best.store(0);
        c.slot[0].visits.store(visits);
        c.slot[0].valueSum.store(valueSum);
    }
};

TEST_F(RootTest, AddChildAppendsAFreshRecordOfTheCell) {
    const MoveXY cell = MoveXY::make(20000, 12000, 1, 11);
    root_->addChild(board_, cell);
    ASSERT_EQ(root_->childCount, 1);
    EXPECT_TRUE(root_->cells[0].cell == cell);
    EXPECT_EQ(root_->cells[0].key.load(), cellKey(board_, cell));
    EXPECT_EQ(root_->cells[0].visitTotal.load(), 4.0f);
}

TEST_F(RootTest, OneCellIsAlwaysChosenWithoutDrawing) {
    addCells(1);
    const DSFMT before = tools()->dsfmt;
    EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 0);
    EXPECT_EQ(tools()->dsfmt.idx, before.idx);
}

TEST_F(RootTest, TwoCellsAlternateByTheirTotals) {
    addCells(2);
    setBest(0, 6.0f, 2.0f, 0.0f);
    setBest(1, 5.0f, 2.0f, 0.0f);
    EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 1);
    setBest(1, 7.0f, 2.0f, 0.0f);
    EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 0);
    // Equal totals: the low bit of the next word.
    setBest(1, 6.0f, 2.0f, 0.0f);
    for (int trial = 0; trial < 8; ++trial) {
        DSFMT copy = tools()->dsfmt;
        const int expected = static_cast<int>(nextWord(copy) & 1);
        EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), expected);
    }
}

TEST_F(RootTest, ManyCellsTryEveryFreshCellFirst) {
    addCells(5);
    root_->playouts.store(1000);
    for (int j = 0; j < 5; ++j) setBest(j, 30.0f, 10.0f, 9.0f);
    setBest(3, 15.9f, 10.0f, -5.0f);  // below 16 decayed results: still fresh
    for (int trial = 0; trial < 5; ++trial) EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 3);
    // Several fresh cells: the least tried, then random bits, decide.
    setBest(1, 4.0f, 1.0f, 0.0f);
    for (int trial = 0; trial < 5; ++trial) {
        // Only fresh cells draw: cell 1 first, then cell 3.
        DSFMT copy = tools()->dsfmt;
        const uint64_t bits1 = nextWord(copy) & 63, bits3 = nextWord(copy) & 63;
        const double score1 = 65536 - 4 + static_cast<double>(bits1);
        const double score3 = 65536 - 15 + static_cast<double>(bits3);
        EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), score3 > score1 ? 3 : 1);
    }
}

TEST_F(RootTest, ExploredCellsBalanceMeanAndFadingBonus) {
    addCells(3);
    root_->playouts.store(500);
    setBest(0, 20.0f, 100.0f, 50.0f);
    setBest(1, 20.0f, 100.0f, 80.0f);
    setBest(2, 20.0f, 100.0f, 60.0f);
    const DSFMT before = tools()->dsfmt;
    EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 1);
    EXPECT_EQ(tools()->dsfmt.idx, before.idx);
    // A best quarter with few visits gets a large bonus (e^(5 - 0.7)).
    setBest(2, 20.0f, 10.0f, 1.0f);
    EXPECT_EQ(selectRootCell(*root_, &tools()->dsfmt), 2);
}

TEST(RootClock, ElapsedMillisecondsAsTheWorkersCountThem) {
    EXPECT_EQ(elapsedMs(0, 1500), 1);
    EXPECT_EQ(elapsedMs(999500, 1000500), 1);  // 1000 ms + (500 - 999500) / 1000 us
    EXPECT_EQ(elapsedMs(5000000, 8250999), 3250);
    // Backwards: negative, so larger than any limit once taken as unsigned.
    EXPECT_EQ(elapsedMs(2000000, 1000000), -1000);
    EXPECT_GT(static_cast<uint64_t>(elapsedMs(2000000, 1000000)), 1000000u);
}

// A clock that moves 1 ms per reading, or runs backwards.
std::atomic<int64_t> fakeNow{0};
int64_t steppingClock() { return fakeNow.fetch_add(1000) + 1000; }
int64_t backwardsClock() { return fakeNow.fetch_sub(1000) - 1000; }

TEST_F(RootTest, WorkerStopsAfterTheIterationThatUsedItsTime) {
    addCells(1);
    fakeNow.store(50000000);
    root_->clock = steppingClock;
    root_->timeLimitMs = 2;
    // Readings after iterations 1, 2, 3: 1, 2, 3 ms; only 3 exceeds the limit.
    EXPECT_EQ(mc_thread(0, root_.get(), &board_, &testSearch()), 0);
    EXPECT_EQ(root_->playouts.load(), 3u);
    EXPECT_EQ(root_->stop.load(), 1);
}

TEST_F(RootTest, AClockGoingBackwardsStopsTheWorker) {
    addCells(1);
    fakeNow.store(50000000);
    root_->clock = backwardsClock;
    root_->timeLimitMs = 1000000;
    mc_thread(0, root_.get(), &board_, &testSearch());
    EXPECT_EQ(root_->playouts.load(), 1u);
    EXPECT_EQ(root_->stop.load(), 1);
}

TEST_F(RootTest, AWorkerStartedAfterTheStopDoesNothing) {
    addCells(1);
    root_->stop.store(1);
    EXPECT_EQ(mc_thread(0, root_.get(), &board_, &testSearch()), 0);
    EXPECT_EQ(root_->playouts.load(), 0u);
    EXPECT_EQ(root_->cells[0].visitTotal.load(), 4.0f);
}

TEST_F(RootTest, PlayoutLimitEndsTheSearchAtTheLimit) {
    addCells(3);
    root_->playoutLimit = 40;
    mc_thread(0, root_.get(), &board_, &testSearch());
    EXPECT_EQ(root_->playouts.load(), 40u);
    EXPECT_EQ(root_->stop.load(), 1);
}

// Once one worker has stopped, every other worker ends with the iteration it
// is running: the reply waits for the slowest of them.
TEST_F(RootTest, AStopEndsAnotherWorkerWithinOneIteration) {
    addCells(3);
    std::thread worker([&] { mc_thread(1, root_.get(), &board_, &testSearch()); });
    while (root_->playouts.load() < 5) std::this_thread::yield();
    root_->stop.store(1);
    const uint32_t atStop = root_->playouts.load();
    worker.join();
    EXPECT_LE(root_->playouts.load(), atStop + 1);
}

TEST_F(RootTest, OnlyRootCellsOfLevelThreeOrMoreAreDivided) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        testTables().clearMoveTable();
        root_->clear();
        root_->addChild(board_, MoveXY::make(16384, 16384, 0, level));
        root_->playoutLimit = 160;
        mc_thread(0, root_.get(), &board_, &testSearch());
        const MoveRecord& cell = root_->cells[0];
        uint32_t children = 0;
        for (const auto& s : cell.slot) {
            const MoveRecord* child = s.child.load();
            if (child == nullptr) continue;
            ++children;
            // Division records of level 2 only sample their quarters.
            EXPECT_EQ(child->cell.level(), 2);
            for (const auto& grandchild : child->slot) EXPECT_EQ(grandchild.child.load(), nullptr);
        }
        EXPECT_EQ(testTables().moveTableUsed(), children);
        if (level == 2) { EXPECT_EQ(children, 0u); }
        if (level == 3) { EXPECT_GT(children, 0u); }
    }
}

TEST_F(RootTest, SeveralWorkersShareOneRoot) {
    // First half of the end, so nodes build their lists from the end plans.
    board_ = makeBoard({.shotsLeft = 11, .endsLeft = 2, .scoreDiff = 1, .endPlan = 2, .opponentPlan = 6},
                       {{0.5, -3.0}, {-0.2, 1.0}}, {{-0.4, 0.6}, {0.9, -2.5}});
    for (int q = 0; q < 4; ++q) root_->addChild(board_, MoveXY::wholeSpace(q & 1).part(q));
    addCells(2);
    root_->playoutLimit = 256;
    constexpr int WORKERS = 4;
    std::vector<std::thread> workers;
    for (int i = 0; i < WORKERS; ++i)
        workers.emplace_back([&, i] { mc_thread(i, root_.get(), &board_, &testSearch()); });
    for (auto& w : workers) w.join();
    const uint32_t playouts = root_->playouts.load();
    EXPECT_GE(playouts, 256u);
    // Each worker finishes at most the iteration it was running.
    EXPECT_LT(playouts, 256u + WORKERS);
    EXPECT_EQ(root_->stop.load(), 1);
    EXPECT_GT(testTables().boardTableUsed(), 16u);
    for (int j = 0; j < root_->childCount; ++j) EXPECT_GT(root_->cells[j].visitTotal.load(), 4.0f) << j;
}

}  // namespace
}  // namespace Pebblon::SearchTests
