// Node steps, refinement of position nodes and division of shot cells.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "search/division.h"
#include "search/uct.h"
#include "strategy/killer.h"
#include "test_uct_setup.h"

namespace Pebblon::SearchTests {
namespace {

using namespace Brumo;

// Tests build a node with nodeAt, run one step on it and read the statistics back. nodeAt expects
// its lookup to claim a new entry, so a test can build only one node per level of this position.
class DivisionTest : public SearchTest {
protected:
    // Second half of the end, colour 1 to move, no colour-0 stone in the
    // house: the fixed list of four tee and side draws.
    ThinkBoard board_ = makeBoard({.shotsLeft = 6, .endsLeft = 3}, {{0.5, -3.0}}, {{-0.4, 0.6}});

    static uint64_t keyAt(const ThinkBoard& b, int level) { return positionKey(b, level); }

    // A node of this position at `level`, as the tree step creates it, with
    // the given visits per candidate and value sum 0.1 per visit.
    RecursiveNode& nodeAt(int level, std::initializer_list<float> visits) {
        // The level is part of the key, so one position can hold separate nodes at several levels.
        // The refinement tests depend on this.
        const uint64_t key = keyAt(board_, level);
        const Lookup<RecursiveNode> r = testTables().lookupBoard(key);
        EXPECT_EQ(r.status, LookupStatus::Claimed);
        RecursiveNode& n = *r.entry;
        n.childCount = pushKiller(n.children, board_);
        n.hashLevel = level;
        n.shotsLeft = board_.shotsLeft;
        n.parent = NO_PARENT;
        n.visitTotal = 0.0;
        int i = 0;
        // Candidates past the end of the list keep what pushKiller gave them. With {2, 1, 1, 1}
        // the value sums are 0.2, 0.1, 0.1 and 0.1 and the node total is 5. The list must not be
        // longer than the candidate list.
        for (float v : visits) {
            n.children[i].visits = v;
            n.children[i].valueSum = 0.1f * v;
            n.children[i].squareSum = 0.01f * v;
            n.visitTotal += v;
            ++i;
        }
        // The key goes in last, after the fields are filled, so that a lookup that finds it meets
        // a finished node.
        publishKey(n, key);
        return n;
    }

    // Plays on a copy, so board_ still gives the same keys when a test looks up nodes after the
    // step. The returned code tells which candidate was played.
    KillerResult step(RecursiveNode& n) {
        ThinkBoard b = board_;
        return dive_try_node<NODE_MAY_REFINE>(b, n, 0, NODE_SHOT_BUDGET, testWorker());
    }
};

// The arguments are visits, value sum and the node's total. The mean is 1.5 / 5 = 0.3 and the
// bonus 0.25 * 0.774 = 0.1935, so the score is about 0.4935, just inside the tolerance.
TEST_F(DivisionTest, CandidateScoreExample) {
    // 5 visits, mean 0.3, in a node with 20 results: 0.3 + 0.25 sqrt(ln 20 / 5).
    EXPECT_NEAR(candidateScore(5.0f, 1.5f, 20.0), 0.494, 5e-4);
}

TEST_F(DivisionTest, SelectionPrefersLittleVisitedCandidates) {
    RecursiveNode n{};
    n.childCount = 5;
    for (int i = 0; i < 5; ++i) n.children[i].code = i + 1;
    // Five unvisited candidates: the random low bits alone decide.
    for (int trial = 0; trial < 20; ++trial) {
        // The copy foretells the draws without advancing the worker's generator. selectCandidate
        // then advances the real one, so the next trial starts from a new state.
        DSFMT copy = tools()->dsfmt;
        int expected = 0;
        uint64_t best = 0;
        for (int i = 0; i < 5; ++i) {
            const uint64_t bits = nextWord(copy) & 0x3FF;
            // The strict comparison leaves a tie with the lower index.
            if (i == 0 || bits > best) best = bits, expected = i;
        }
        EXPECT_EQ(selectCandidate(n, &tools()->dsfmt), expected);
    }
    // Fewer visits win whatever the random bits say.
    for (int i = 0; i < 5; ++i) n.children[i].visits = i == 3 ? 1.0f : 2.0f;
    // Candidate 3 has one visit and the others two, so there is no tie for the random bits to
    // settle.
    for (int trial = 0; trial < 10; ++trial) EXPECT_EQ(selectCandidate(n, &tools()->dsfmt), 3);
}

TEST_F(DivisionTest, SelectionRanksExploredCandidatesByScore) {
    RecursiveNode n{};
    n.childCount = 3;
    n.visitTotal = 20.0;
    n.children[0] = {1, 5.0f, 1.5f, 0.0f};   // 0.494
    n.children[1] = {2, 5.0f, 1.45f, 0.0f};  // 0.484
    n.children[2] = {3, 10.0f, 4.0f, 0.0f};  // 0.4 + 0.25 sqrt(ln 20 / 10) = 0.547
    // Ten visits earn candidate 2 a smaller bonus than five would, but its mean of 0.4 against 0.3
    // outweighs that.
    EXPECT_EQ(selectCandidate(n, &tools()->dsfmt), 2);
    n.children[2].valueSum = 3.0f;  // 0.447
    // Candidate 2's mean is now 3.0 / 10 = 0.3, the same as candidate 0's, so the larger bonus of
    // the less visited candidate 0 decides.
    EXPECT_EQ(selectCandidate(n, &tools()->dsfmt), 0);
    n.children[1].visits = 4.0f;  // not yet explored: it comes first
    EXPECT_EQ(selectCandidate(n, &tools()->dsfmt), 1);
}

TEST_F(DivisionTest, PlayedCandidateIsRecognisedByItsFullCode) {
    RecursiveNode n{};
    n.childCount = 3;
    // A code holds the kind in its low bits and the stone slot above them, so the bare kind is
    // also the full code for slot 0.
    const int32_t hitSlot1 = Kind::HITMIDDLE_OPS1_R | (1 << KillerMove::STONE_SLOT_SHIFT);
    n.children[0].code = hitSlot1;
    n.children[1].code = Kind::TEE_SHOT_R;
    n.children[2].code = Kind::HITMIDDLE_OPS1_R;
    // Candidate 0 has the same kind but aims at slot 1, so the search must pass over it and reach
    // candidate 2.
    EXPECT_EQ(candidateWithCode(n, Kind::HITMIDDLE_OPS1_R), 2);
    EXPECT_EQ(candidateWithCode(n, hitSlot1), 0);
    EXPECT_EQ(candidateWithCode(n, Kind::TEE_SHOT_L), -1);
    // Seeds: same code, else the first of the same kind, else candidate 0.
    EXPECT_EQ(seedSource(n, Kind::HITMIDDLE_OPS1_R), 2);
    // No candidate aims at slot 2, so the first one of the same kind serves as the seed, although
    // it aims at slot 1.
    EXPECT_EQ(seedSource(n, Kind::HITMIDDLE_OPS1_R | (2 << KillerMove::STONE_SLOT_SHIFT)), 0);
    EXPECT_EQ(seedSource(n, Kind::TEE_SHOT_L), 0);
    EXPECT_EQ(seedSource(n, Kind::TEE_SHOT_R), 1);
}

TEST_F(DivisionTest, NodeStepRecordsAtThePlayedCandidate) {
    // The empty list leaves all four candidates unvisited. After one step the candidate with one
    // visit must therefore be the one played.
    RecursiveNode& n = nodeAt(9, {});
    ASSERT_EQ(n.childCount, 4);
    const KillerResult r = step(n);
    EXPECT_EQ(n.visitTotal, 1.0);
    int played = -1;
    for (int i = 0; i < n.childCount; ++i)
        if (n.children[i].visits == 1.0f) played = i;
    ASSERT_GE(played, 0);
    EXPECT_EQ(n.children[played].code, r.code);
    // The result is a double but the sums are floats, so the expected values are narrowed in the
    // same way; the square is taken before narrowing.
    EXPECT_EQ(n.children[played].valueSum, static_cast<float>(r.value));
    EXPECT_EQ(n.children[played].squareSum, static_cast<float>(r.value * r.value));
}

TEST_F(DivisionTest, NodeWithoutCandidatesPlaysAPassAndRecordsNothing) {
    // This node is a local object outside the table, and its candidate count stays zero.
    RecursiveNode n{};
    n.parent = NO_PARENT;
    ThinkBoard b = board_;
    const KillerResult r = dive_try_node<NODE_RESERVED>(b, n, 0, NODE_SHOT_BUDGET, testWorker());
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(std::isfinite(r.value));
    EXPECT_EQ(n.visitTotal, 0.0);
    // Index 0 is checked because a result recorded despite the empty list could land there
    // unnoticed.
    EXPECT_EQ(n.children[0].visits, 0.0f);
}

// Copying an initializer_list does not copy its elements. The lists below stay valid because their
// storage lasts as long as the namespace-scope table; a case built from a short-lived list would
// dangle.
struct RefineCase {
    const char* name;
    int hashLevel;
    std::initializer_list<float> visits;
    bool refines;
};

// The totals are 4, 5, 100 and 5. The third case shows that no number of results here overrides
// the level limit: 100 results at level 4 still do not refine.
const RefineCase REFINE_CASES[] = {
    {"FourResults", 5, {1, 1, 1, 1}, false},
    {"FiveResults", 5, {2, 1, 1, 1}, true},
    {"FinestRefinedLevel", 4, {30, 30, 20, 20}, false},
    {"Coarse", 11, {3, 0, 1, 1}, true},
};

class RefineTest : public DivisionTest, public ::testing::WithParamInterface<RefineCase> {};

TEST_P(RefineTest, RefinesOnlyPastFourResultsAboveLevelFour) {
    const RefineCase& c = GetParam();
    RecursiveNode& coarse = nodeAt(c.hashLevel, c.visits);
    KillerChild before[4];
    // Taken before the step, because the finer node is seeded from the statistics as they stood
    // before this result was recorded.
    std::copy(coarse.children, coarse.children + 4, before);
    const double totalBefore = coarse.visitTotal;
    const KillerResult r = step(coarse);

    // Either way the coarse node records the result for the played code.
    EXPECT_EQ(coarse.visitTotal, totalBefore + 1.0);
    const int played = candidateWithCode(coarse, r.code);
    ASSERT_GE(played, 0);
    EXPECT_EQ(coarse.children[played].visits, before[played].visits + 1.0f);

    // The lookup status is itself the check: Found means the step created the finer node, Claimed
    // means the key was still free.
    const Lookup<RecursiveNode> fine = testTables().lookupBoard(keyAt(board_, c.hashLevel - 1));
    if (!c.refines) {
        EXPECT_EQ(fine.status, LookupStatus::Claimed);
        // The lookup above claimed the entry, so the claim is completed here with its key.
        publishKey(*fine.entry, keyAt(board_, c.hashLevel - 1));
        return;
    }
    ASSERT_EQ(fine.status, LookupStatus::Found);
    const RecursiveNode& f = *fine.entry;
    EXPECT_EQ(f.hashLevel, c.hashLevel - 1);
    EXPECT_EQ(f.parentNode(), &coarse);
    EXPECT_EQ(f.shotsLeft, board_.shotsLeft);
    ASSERT_EQ(f.childCount, 4);
    // Same position, same list: each candidate starts with a third of its
    // coarse twin, and the total is the sum of the seeds plus this result.
    double seeded = 0.0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f.children[i].code, before[i].code);
        // With visits {2, 1, 1, 1} the seeds are about 0.667, 0.333, 0.333 and 0.333. They sum to
        // 1.667, and this result brings the fine total to 2.667.
        const float seed = before[i].visits * 0.33333334f;
        seeded += seed;
        EXPECT_EQ(f.children[i].visits, i == played ? static_cast<float>(seed + 1.0) : seed) << i;
        // The played candidate is left out because its sum also contains the new result.
        if (i != played) { EXPECT_EQ(f.children[i].valueSum, before[i].valueSum * 0.33333334f) << i; }
    }
    EXPECT_EQ(f.visitTotal, seeded + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, RefineTest, ::testing::ValuesIn(REFINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DivisionTest, AFinerEntryOfAnotherLevelIsNotUsed) {
    // Eight results at level 6 are enough to refine, so only the level mismatch below can prevent
    // it.
    RecursiveNode& coarse = nodeAt(6, {2, 2, 2, 2});
    // A node that happens to sit under the level-5 key but was built at level 8.
    const Lookup<RecursiveNode> other = testTables().lookupBoard(keyAt(board_, 5));
    ASSERT_EQ(other.status, LookupStatus::Claimed);
    other.entry->hashLevel = 8;
    publishKey(*other.entry, keyAt(board_, 5));
    step(coarse);
    // The result still counts at the coarse node, 8 + 1 = 9, while the mismatched entry receives
    // nothing.
    EXPECT_EQ(coarse.visitTotal, 9.0);
    EXPECT_EQ(other.entry->visitTotal, 0.0);
    // The two added entries are the coarse node and the mismatched one, so the step claimed no
    // third.
    EXPECT_EQ(testTables().boardTableUsed(), 16u + 2u);
}

struct DivideCase {
    const char* name;
    int level;
    float visits;
    int budget;
    bool divides;
};

// The count that matters is the one before the result is added. Eight visits become 8 * 0.995 + 1
// = 8.96 afterwards, yet that quarter is not divided.
const DivideCase DIVIDE_CASES[] = {
    {"EightVisitsOnlySample", 5, 8.0f, 1023, false}, {"MoreThanEightDivide", 5, 8.5f, 1023, true},
    {"LevelThreeDivides", 3, 9.0f, 1023, true},      {"LevelTwoNeverDivides", 2, 9.0f, 1023, false},
    {"NoBudgetNoDivision", 5, 9.0f, 0, false},
};

class DivideTest : public DivisionTest, public ::testing::WithParamInterface<DivideCase> {};

TEST_P(DivideTest, QuarterIsDividedOnlyWhenTriedEnough) {
    const DivideCase& c = GetParam();
    // The parent is a local record, so the table's use count below covers only records made by the
    // division.
    MoveRecord parent;
    const MoveXY cell = MoveXY::make(16384, 16384, 0, c.level);
    parent.resetStats(cellKey(board_, cell), cell);
    // Equal statistics everywhere: quarter 0 wins the tie.
    for (auto& s : parent.slot) {
        s.visits.store(c.visits);
        s.valueSum.store(0.0f);
    }
    // Set by hand and not the sum of the quarters' visits; the selection only needs the same total
    // for all four.
    parent.visitTotal.store(40.0f);
    ThinkBoard b = board_;
    dive_try_child(b, parent, c.budget, testWorker());

    // The decay is rounded to single precision before the visit is added, so the expected value
    // needs both casts. Nine visits give about 9.955.
    EXPECT_EQ(parent.slot[0].visits.load(), static_cast<float>(static_cast<float>(c.visits * 0.995) + 1.0));
    MoveRecord* child = parent.slot[0].child.load();
    if (!c.divides) {
        EXPECT_EQ(child, nullptr);
        EXPECT_EQ(testTables().moveTableUsed(), 0u);
        return;
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(testTables().moveTableUsed(), 1u);
    EXPECT_TRUE(child->cell == cell.part(0));
    EXPECT_EQ(child->key.load(), cellKey(board_, cell.part(0)));
    // The child holds the one result that went through it.
    EXPECT_EQ(child->visitTotal.load(), static_cast<float>(4.0f * 0.9987476493904754 + 1.0));
}

INSTANTIATE_TEST_SUITE_P(Division, DivideTest, ::testing::ValuesIn(DIVIDE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DivisionTest, ARecordFoundAgainStartsOver) {
    const MoveXY cell = MoveXY::make(16384, 16384, 1, 6);
    // Two parents with the same cell on the same board lead to one child record, whatever their
    // own keys are.
    MoveRecord first, second;
    first.resetStats(1, cell);
    second.resetStats(2, cell);
    MoveRecord* a = divisionChild(first, 2, board_, testTables());
    ASSERT_NE(a, nullptr);
    a->recordResult(1, 0.7);
    // The second parent has no child yet, so the record is found through the table and reset. The
    // 0.7 recorded above is lost and the total returns to the four pseudo visits.
    MoveRecord* b = divisionChild(second, 2, board_, testTables());
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->visitTotal.load(), 4.0f);
    EXPECT_EQ(a->slot[1].valueSum.load(), 0.0f);
    EXPECT_EQ(a->lock.load(), 0);
    EXPECT_EQ(testTables().moveTableUsed(), 1u);
    // The published child is kept.
    EXPECT_EQ(divisionChild(first, 2, board_, testTables()), a);
}

TEST_F(DivisionTest, RacingWorkersShareOneChildRecord) {
    for (int round = 0; round < 20; ++round) {
        // Each round needs an empty table, or the child left by an earlier round would be found
        // instead of claimed.
        testTables().clearMoveTable();
        MoveRecord parent;
        const MoveXY cell = MoveXY::make(16384, 16384, round & 1, 8);
        parent.resetStats(99, cell);
        MoveRecord* seen[4] = {};
        std::atomic<int> ready{0};
        std::thread threads[4];
        for (int t = 0; t < 4; ++t)
            threads[t] = std::thread([&, t] {
                // The counter holds the threads back until all four have started, which makes
                // their calls likely to overlap.
                ready.fetch_add(1);
                while (ready.load() < 4) std::this_thread::yield();
                // Each thread writes its own element, and the array is read only after the joins,
                // so it needs no lock.
                seen[t] = divisionChild(parent, 3, board_, testTables());
            });
        for (auto& th : threads) th.join();
        for (int t = 0; t < 4; ++t) EXPECT_EQ(seen[t], parent.slot[3].child.load()) << round;
        EXPECT_EQ(testTables().moveTableUsed(), 1u);
    }
}

}  // namespace
}  // namespace Pebblon::SearchTests
