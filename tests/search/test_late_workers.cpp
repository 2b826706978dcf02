#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "search/player.h"
#include "search/transposition.h"
#include "tests/search/search_test_context.h"
#include "tests/search/player_test_support.h"

namespace Pebblon::Brumo {
namespace {

using PlayerTest::buildTablesOnce;
using PlayerTest::fieldAt;
using PlayerTest::putStone;

// One worker is held in its prologue until the test lets it go, standing in
// for a worker the scheduler leaves without a core.
std::atomic<int> heldWorker{-1};
std::atomic<bool> heldWorkerWaiting{false};
std::atomic<bool> heldWorkerReleased{false};
std::atomic<bool> heldWorkerPassed{false};
DSFMT heldWorkerRng;  // the held worker's generator as it began

void holdOneWorker(int k) {
    if (k != heldWorker.load()) return;
    heldWorkerRng = testSearch().thread_tools[k].dsfmt;
    heldWorkerWaiting.store(true);
    while (!heldWorkerReleased.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    heldWorkerPassed.store(true);
}

bool sameGeneratorState(const DSFMT& a, const DSFMT& b) {
    return std::memcmp(a.status, b.status, sizeof a.status) == 0 && a.idx == b.idx;
}

// Shot 12 of the fifth end with opponent stones in the house: a searched decision.
ClientField searchedPosition() {
    ClientField f = fieldAt(12, 4, -1, 1);
    putStone(f.stone, 0, 0.3, -3.5);
    putStone(f.stone, 1, -0.2, 0.4);
    putStone(f.stone, 3, 0.1, -0.2);
    putStone(f.stone, 5, -1.0, 1.1);
    return f;
}

class LateWorkers : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        buildTablesOnce();
        seedThreadTools(testSearch().thread_tools, 777);
        heldWorker.store(GetParam());
        heldWorkerWaiting.store(false);
        heldWorkerReleased.store(false);
        heldWorkerPassed.store(false);
    }
    void TearDown() override {
        heldWorkerReleased.store(true);
        testTables().clearMoveTable();
        testTables().resetBoardTable();
    }
};

TEST_P(LateWorkers, ReplyDoesNotWaitForAWorkerWithoutACore) {
    SearchSettings settings;
    settings.workers = 2;
    settings.fixedBudgetMs = 30;
    settings.workerPrologue = holdOneWorker;
    MoveDecision player(
        testSearch(), [] { return 1; }, settings);

    MoveXY result{};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(player.decide(readDecisionInput(searchedPosition()), &result), 0);
    ::testing::internal::GetCapturedStderr();

    // The reply came while one worker was still held: the other searched,
    // the stop flag tells the held one to end, and the shot lies in the
    // best cell the search found.
    EXPECT_FALSE(heldWorkerPassed.load());
    EXPECT_GT(player.root().playouts.load(), 0u);
    EXPECT_EQ(player.root().stop.load(), 1);
    EXPECT_EQ(result.level(), 0);
    EXPECT_EQ(result.word >> 33 & 0x7FFF, 0u);

    // The reply took nothing from the held worker's generator.
    while (!heldWorkerWaiting.load()) std::this_thread::yield();
    EXPECT_TRUE(sameGeneratorState(heldWorkerRng, testSearch().thread_tools[GetParam()].dsfmt));

    heldWorkerReleased.store(true);
    player.finishSearch();
    EXPECT_TRUE(heldWorkerPassed.load()) << "finishSearch joins the late worker";

    // The next decision starts from a clean crew and searches as usual.
    heldWorker.store(-1);
    EXPECT_EQ(player.decide(readDecisionInput(searchedPosition()), &result), 0);
    EXPECT_GT(player.root().playouts.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(HeldWorker, LateWorkers, ::testing::Values(0, 1));

}  // namespace
}  // namespace Pebblon::Brumo
