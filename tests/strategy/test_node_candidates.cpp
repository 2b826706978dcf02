#include <gtest/gtest.h>

#include <vector>

#include "board_builder.h"
#include "candidate_lists.h"
#include "strategy/killer.h"

namespace Pebblon {
namespace {

using namespace TestLists;
using TestBoards::makeBoardForMover;
using TestBoards::Position;
using TestBoards::Stone;

Brumo::ThinkBoard boardOf(const Position& pos, const std::vector<Stone>& own, const std::vector<Stone>& opp) {
    return makeBoardForMover(pos, own, opp);
}

TEST(NodeCandidates, LateEndLists) {
    struct Case {
        const char* what;
        int shotsLeft;
        std::vector<Stone> own, opp;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"two opponent stones in the house", 3, {}, {{0.2, 0.1}, {-0.6, 0.8}}, {14, 15, 22, 23, 1, 2}},
        {"one opponent stone in the house", 4, {{1.0, -3.0}}, {{0.2, 0.1}}, {14, 15, 1, 2}},
        {"no opponent stone in the house, stones elsewhere", 6, {{0.3, 0.3}}, {{0.0, -4.0}}, {1, 2, 6, 7}},
        {"empty sheet", 6, {}, {}, {1, 6}},
        {"last stone, empty sheet: no play-at-once case in the tree", 0, {}, {}, {1, 6}},
    };
    for (const Case& c : cases) {
        Position pos;
        pos.shotsLeft = c.shotsLeft;
        pos.endPlan = Plan::SCORE_2_CON;  // ignored in the second half
        const std::vector<int32_t> codes = nodeCodes(boardOf(pos, c.own, c.opp));
        EXPECT_EQ(kindsOf(codes), c.kinds) << c.what;
        for (int32_t code : codes) EXPECT_EQ(code, KillerMove{code}.kind()) << c.what << ": slot 0, no flags";
    }
}

TEST(NodeCandidates, PlanOfTheSideToMove) {
    Position pos;
    pos.shotsLeft = 10;  // colour 1 to move
    pos.endPlan = Plan::SCORE_2_CON;
    pos.opponentPlan = Plan::PREVENT_MULTI;
    pos.ownColour = 1;
    EXPECT_EQ(nodeCodes(boardOf(pos, {}, {})), (std::vector<int32_t>{31, 32, 34, 35}));
    pos.ownColour = 0;  // the program's opponent moves here
    EXPECT_EQ(nodeCodes(boardOf(pos, {}, {})), (std::vector<int32_t>{0}));
    pos.opponentPlan = Plan::BLANK;
    EXPECT_EQ(nodeCodes(boardOf(pos, {}, {{0.1, 0.2}})), (std::vector<int32_t>{}));
    pos.opponentPlan = 11;
    EXPECT_EQ(nodeCodes(boardOf(pos, {}, {{0.1, 0.2}})), (std::vector<int32_t>{}));
}

// The root and the nodes run the same plan routines: on the same position
// with the program to move they propose the same codes, without the log.
TEST(NodeCandidates, SameCodesAsTheRootForThePrograms) {
    const std::vector<Stone> own = {{0.1, -0.3}, {-0.8, -3.5}, {0.2, -6.4}};
    const std::vector<Stone> opp = {{0.4, 0.6}, {-0.3, 1.2}, {0.0, -4.4}, {0.35, 1.85}};
    for (int plan = Plan::NONE; plan <= Plan::PREVENT_STEAL; ++plan) {
        for (int shotsLeft : {8, 9, 12, 15}) {
            Position pos;
            pos.shotsLeft = shotsLeft;
            pos.endPlan = plan;
            pos.opponentPlan = Plan::BLANK;
            const Brumo::ThinkBoard b = boardOf(pos, own, opp);
            const std::vector<int32_t> root = rootCodes(b);
            EXPECT_EQ(nodeCodes(b), root) << "plan " << plan << " shots left " << shotsLeft;
            if (plan != Plan::NONE && plan != Plan::BLANK) { EXPECT_FALSE(root.empty()) << plan; }
        }
    }
}

// A position crowded with stones where every run-back is open asks for
// more codes than a list has room for. The lists keep the first ones and
// write nothing past their room.
TEST(NodeCandidates, CrowdedPositionIsCutToTheRoom) {
    Position pos;
    pos.shotsLeft = 8;  // colour 1 to move
    pos.endPlan = Plan::PREVENT_STEAL;
    Brumo::ThinkBoard b = TestBoards::makeBoard(pos, {}, {});
    for (int k = 0; k < 8; ++k) {
        b.pushStone(1, -1.015 + 0.29 * k, -3.8);                         // own row
        b.pushStone(0, -1.015 + 0.29 * k + 0.22, -0.5 + 0.3 * (k % 2));  // opponent rows
    }
    std::vector<KillerMove> unbounded(1024, KillerMove{UNTOUCHED});
    const int wanted = pushPlanCandidates(Plan::PREVENT_STEAL, unbounded.data(), 1024, b);
    ASSERT_GT(wanted, ROOT_CANDIDATE_CAPACITY);  // the position really overflows both lists

    const std::vector<int32_t> root = rootCodes(b);  // checks the slots past 128
    ASSERT_EQ(int(root.size()), ROOT_CANDIDATE_CAPACITY);
    for (int i = 0; i < ROOT_CANDIDATE_CAPACITY; ++i) EXPECT_EQ(root[i], unbounded[i].code) << i;

    const std::vector<int32_t> node = nodeCodes(b);  // checks the records past 110
    ASSERT_EQ(int(node.size()), NODE_CANDIDATE_CAPACITY);
    for (int i = 0; i < NODE_CANDIDATE_CAPACITY; ++i) EXPECT_EQ(node[i], unbounded[i].code) << i;

    // The named routine of each record type keeps to the same room.
    std::vector<Brumo::KillerChild> records(NODE_CANDIDATE_CAPACITY + GUARD_SLOTS,
                                            Brumo::KillerChild{UNTOUCHED, 0, 0, 0});
    EXPECT_EQ(push_PREVENT_STEAL(records.data(), b), NODE_CANDIDATE_CAPACITY);
    for (int i = NODE_CANDIDATE_CAPACITY; i < int(records.size()); ++i) EXPECT_EQ(records[i].code, UNTOUCHED);
    std::vector<KillerMove> codes(ROOT_CANDIDATE_CAPACITY + GUARD_SLOTS, KillerMove{UNTOUCHED});
    EXPECT_EQ(push_PREVENT_STEAL(codes.data(), b), ROOT_CANDIDATE_CAPACITY);
    for (int i = ROOT_CANDIDATE_CAPACITY; i < int(codes.size()); ++i) EXPECT_EQ(codes[i].code, UNTOUCHED);

    // A full list is not empty, so no fallback is added; an empty one still
    // gets its fallback when the room is small.
    Brumo::ThinkBoard empty = TestBoards::makeBoard(pos, {}, {});
    KillerMove one[2] = {KillerMove{UNTOUCHED}, KillerMove{UNTOUCHED}};
    EXPECT_EQ(pushPlanCandidates(Plan::FORCE_1_AGG, one, 1, empty), 1);
    EXPECT_EQ(one[0].code, Kind::Center_Guard);
    EXPECT_EQ(one[1].code, UNTOUCHED);
    EXPECT_EQ(pushPlanCandidates(Plan::PREVENT_STEAL, one, 1, empty), 1);
    EXPECT_EQ(one[0].code, Kind::PASS);
}

// Every own stone in the house leaves no slot after them to split; the
// codes must still name real slots only.
TEST(NodeCandidates, AllEightStonesInTheHouseLeaveNoSlotToSplit) {
    Position pos;
    pos.shotsLeft = 8;  // colour 1 to move
    pos.endPlan = Plan::STEAL_AGG;
    std::vector<Stone> own;
    for (int k = 0; k < 8; ++k) own.push_back({-1.05 + 0.3 * k, 0.3});
    const Brumo::ThinkBoard b = boardOf(pos, own, {{0.0, -4.0}});
    ASSERT_EQ(b.inHouse[1], 8);
    const std::vector<int32_t> codes = nodeCodes(b);
    EXPECT_FALSE(codes.empty());
    for (int32_t c : codes) {
        const KillerMove m{c};
        EXPECT_NE(m.kind(), Kind::Split_Shot_R);
        EXPECT_NE(m.kind(), Kind::Split_Shot_L);
        EXPECT_EQ(m.targetSlot(), 0) << KillerStr[m.kind()];
        EXPECT_EQ(c & ~0x00FC1CFF, 0) << "stray bits in " << c;
    }
    EXPECT_EQ(rootCodes(b), codes);
}

// On a search copy, a slot beyond a colour's count keeps whatever the last
// rebuild left. The candidates must depend on the stones alone.
TEST(NodeCandidates, LeftoverSlotsDoNotChangeTheList) {
    Position pos;
    pos.shotsLeft = 10;
    for (int plan : {Plan::STEAL_AGG, Plan::STEAL_CON}) {
        pos.endPlan = plan;
        const std::vector<Stone> opp = {{0.0, -4.0}, {0.5, 0.5}};
        const Brumo::ThinkBoard clean = boardOf(pos, {}, opp);
        Brumo::ThinkBoard stale = clean;
        const int mover = TestBoards::moverOf(pos.shotsLeft);
        stale.stones[mover][0].set(0.3, 0.2);  // a stone that has since been removed
        stale.stones[mover][1].set(-1.0, -3.0);
        EXPECT_EQ(nodeCodes(stale), nodeCodes(clean)) << plan;

        const Brumo::ThinkBoard withHouseStone = boardOf(pos, {{0.1, 0.1}}, opp);
        Brumo::ThinkBoard staleOutside = withHouseStone;
        staleOutside.stones[mover][1].set(-1.0, -3.0);
        EXPECT_EQ(nodeCodes(staleOutside), nodeCodes(withHouseStone)) << plan;
    }
}

}  // namespace
}  // namespace Pebblon
