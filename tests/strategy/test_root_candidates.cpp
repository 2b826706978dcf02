#include <gtest/gtest.h>

#include <algorithm>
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

struct LateEndCase {
    const char* what;
    Position pos;
    std::vector<Stone> own, opp;
    std::vector<int32_t> expected;
};

Brumo::ThinkBoard boardOf(const Position& pos, const std::vector<Stone>& own, const std::vector<Stone>& opp) {
    return makeBoardForMover(pos, own, opp);
}

Position late(int shotsLeft, int scoreDiff, int endsLeft) {
    Position p;
    p.shotsLeft = shotsLeft;
    p.scoreDiff = scoreDiff;
    p.endsLeft = endsLeft;
    return p;
}

// The shots on the opponent's nearest and second stone, in proposal order.
const std::vector<int32_t> OPS1 = {Kind::FREEZE_OPS1_R,    Kind::FREEZE_OPS1_L,    Kind::HITWEAK_OPS1_R,
                                   Kind::HITWEAK_OPS1_L,   Kind::HITMIDDLE_OPS1_R, Kind::HITMIDDLE_OPS1_L,
                                   Kind::HITSTRONG_OPS1_R, Kind::HITSTRONG_OPS1_L};
const std::vector<int32_t> OPS2 = {Kind::FREEZE_OPS2_R,    Kind::FREEZE_OPS2_L,    Kind::HITWEAK_OPS2_R,
                                   Kind::HITWEAK_OPS2_L,   Kind::HITMIDDLE_OPS2_R, Kind::HITMIDDLE_OPS2_L,
                                   Kind::HITSTRONG_OPS2_R, Kind::HITSTRONG_OPS2_L};
const std::vector<int32_t> LANE_GUARDS = {Kind::Right_Guard, Kind::Right_Tight_Guard, Kind::Left_Guard,
                                          Kind::Left_Tight_Guard};
const std::vector<int32_t> CENTRE_GUARDS = {Kind::Center_Guard, Kind::Center_Tight_Guard};
const std::vector<int32_t> TEE_DRAWS = {Kind::TEE_SHOT_R, Kind::TEE_SHOT_L};

// A code on a stone slot (of the mover's stones or the opponent's, as the
// kind says).
int32_t onSlot(int kind, int slot) { return KillerMove::make(kind, slot).code; }

// The last stone's raises on the opponent's nearest and second stone.
const std::vector<int32_t> RAISES_OPS1 = {onSlot(Kind::Raise_Shot_OPS_R, 0), onSlot(Kind::Raise_Shot_OPS_L, 0)};
const std::vector<int32_t> RAISES_OPS2 = {onSlot(Kind::Raise_Shot_OPS_R, 1), onSlot(Kind::Raise_Shot_OPS_L, 1)};

// A candidate played at once, without a search.
int32_t atOnce(int kind) { return KillerMove::make(kind, 0, 0, 0, true).code; }

std::vector<int32_t> concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RootCandidates, LateEndLists) {
    const LateEndCase cases[] = {
        {"last stone, empty sheet, last end, level: tee draw at once",
         late(0, 0, 0),
         {},
         {},
         {atOnce(Kind::TEE_SHOT_R)}},
        {"shot 14, empty sheet, mover leads: short tee draw at once",
         late(1, +1, 5),
         {},
         {},
         {atOnce(Kind::SHORT_TEE_SHOT_R)}},
        {"shot 12, same: thrown away at once", late(3, +1, 5), {}, {}, {atOnce(Kind::PASS)}},
        {"shot 12, level with more than four ends left", late(3, 0, 6), {}, {}, {atOnce(Kind::PASS)}},
        {"shot 12, level with four ends left: nothing", late(3, 0, 4), {}, {}, {}},
        {"shot 13, empty sheet, hammer trails: side draw at once",
         late(2, -2, 5),
         {},
         {},
         {atOnce(Kind::RIGHT_SIDE_SHOT_R)}},
        {"shot 13, empty sheet, level: nothing", late(2, 0, 3), {}, {}, {}},
        {"last stone, empty sheet, ends to go: tee draw, one curl", late(0, 0, 2), {}, {}, {Kind::TEE_SHOT_R}},
        {"last stone, own stone only: both tee draws", late(0, 0, 2), {{0.5, 0.5}}, {}, TEE_DRAWS},
        {"last stone, one opponent stone in the house",
         late(0, 0, 2),
         {},
         {{0.3, 0.2}},
         concat(concat(OPS1, TEE_DRAWS), RAISES_OPS1)},
        {"last stone, two opponent stones in the house",
         late(0, 0, 2),
         {},
         {{0.3, 0.2}, {-0.5, 0.9}},
         concat(concat(concat(OPS1, OPS2), TEE_DRAWS), concat(RAISES_OPS1, RAISES_OPS2))},
        {"last stone, crowded: every stone in play is hit or raised",
         late(0, 0, 2),
         {{0.1, 0.6}},
         {{0.3, 0.2}, {-0.5, 0.9}, {0.8, -1.0}},
         concat(concat(concat(OPS1, OPS2), TEE_DRAWS),
                concat(concat(RAISES_OPS1, RAISES_OPS2),
                       {onSlot(Kind::Hit_And_Stay_R, 2), onSlot(Kind::Hit_And_Stay_L, 2),
                        onSlot(Kind::Raise_Shot_OPS_R, 2), onSlot(Kind::Raise_Shot_OPS_L, 2),
                        onSlot(Kind::Raise_Shot_R, 0), onSlot(Kind::Raise_Shot_L, 0),
                        onSlot(Kind::Hit_And_Stay_COL_R, 0), onSlot(Kind::Hit_And_Stay_COL_L, 0)}))},
        {"shot 13, opponent in the house: no tee draws", late(2, 0, 2), {}, {{0.3, 0.2}}, OPS1},
        {"shot 10, opponent stones only outside the house", late(5, 0, 2), {}, {{0.0, -4.0}, {1.0, 1.9}}, {}},
    };
    for (const LateEndCase& c : cases) {
        std::string log;
        EXPECT_EQ(rootCodes(boardOf(c.pos, c.own, c.opp), &log), c.expected) << c.what;
        EXPECT_EQ(log, "") << c.what;
    }
}

Position early(int plan, int shotsLeft = 12) {
    Position p;
    p.shotsLeft = shotsLeft;
    p.endPlan = plan;
    return p;
}

TEST(RootCandidates, PlansOnSimplePositions) {
    const LateEndCase cases[] = {
        {"prevent multi, no opponent stone: the pass alone",
         early(Plan::PREVENT_MULTI),
         {{0.2, 0.3}},
         {},
         {Kind::PASS}},
        {"blank", early(Plan::BLANK), {}, {{0.2, 0.3}}, {}},
        {"no plan", early(Plan::NONE), {}, {}, {}},
        {"unknown plan", early(42), {}, {}, {}},
        {"score 2 conservative, empty sheet: the lane guards", early(Plan::SCORE_2_CON), {}, {}, LANE_GUARDS},
        {"force 1 aggressive, empty sheet: centre guards", early(Plan::FORCE_1_AGG), {}, {}, CENTRE_GUARDS},
        {"steal conservative, empty sheet: centre guards", early(Plan::STEAL_CON), {}, {}, CENTRE_GUARDS},
        {"prevent steal, empty sheet: pass", early(Plan::PREVENT_STEAL), {}, {}, {Kind::PASS}},
        {"score 3, empty sheet: all four lane guards", early(Plan::SCORE_3_MORE), {}, {}, LANE_GUARDS},
        {"score 3, a left guard stands: no lane guards, fallback",
         early(Plan::SCORE_3_MORE),
         {},
         {{-1.0, -3.0}},
         {Kind::Tee_Shot_R, Kind::Tee_Shot_L}},
        // The empty own slot 0 reads as a stone on the tee: its split is the tee.
        {"steal conservative, centre guard and no own stone",
         early(Plan::STEAL_CON),
         {},
         {{0.0, -4.0}},
         {Kind::Split_Shot_R, Kind::Split_Shot_L}},
        {"steal conservative, own stone far from the tee: tee draws",
         early(Plan::STEAL_CON),
         {{0.0, -4.0}, {1.0, 0.5}},
         {},
         {Kind::Tee_Shot_R, Kind::Tee_Shot_L}},
        {"steal conservative, tee blocked, nothing else: fallback L then R",
         early(Plan::STEAL_CON),
         {{0.0, -1.0}, {0.0, -4.0}},
         {},
         {Kind::Tee_Shot_L, Kind::Tee_Shot_R}},
    };
    for (const LateEndCase& c : cases) EXPECT_EQ(rootCodes(boardOf(c.pos, c.own, c.opp)), c.expected) << c.what;
}

TEST(RootCandidates, ListsAreMadeSilently) {
    // The player's log is the client's to write.
    const int plans[] = {Plan::BLANK, Plan::FORCE_1_AGG, Plan::NONE, 42};
    for (int plan : plans) {
        std::string log;
        rootCodes(boardOf(early(plan), {}, {}), &log);
        EXPECT_EQ(log, "") << plan;
    }
}

TEST(KillerNames, NamesAndTheEmptyNameForNumbersThatAreNone) {
    EXPECT_EQ(endPlanName(Plan::PREVENT_STEAL), "PREVENT_STEAL");
    EXPECT_EQ(endPlanName(Plan::NONE), "");
    EXPECT_EQ(endPlanName(END_PLAN_COUNT), "");
    EXPECT_EQ(endPlanName(-1), "");
    EXPECT_EQ(killerKindName(Kind::Tee_Line_Shot_OPS_R), "Tee_Line_Shot_OPS_R");
    EXPECT_EQ(killerKindName(KILLER_KIND_COUNT), "");
    EXPECT_EQ(killerKindName(-1), "");
}

std::vector<int32_t> onlyKinds(const std::vector<int32_t>& codes, std::initializer_list<int> kinds) {
    std::vector<int32_t> kept;
    for (int32_t c : codes)
        if (std::find(kinds.begin(), kinds.end(), KillerMove{c}.kind()) != kinds.end()) kept.push_back(c);
    return kept;
}

TEST(RootCandidates, ComeAroundsGoAsDeepAsTheGuardAllows) {
    const Position pos = early(Plan::SCORE_2_AGG);
    // A guard 6.2 m out: every depth, both curls.
    const std::vector<int32_t> deep = rootCodes(boardOf(pos, {{0.0, -6.2}}, {}));
    std::vector<int32_t> expected = LANE_GUARDS;
    for (int d : {60, 55, 50, 45, 40}) {
        expected.push_back(code(Kind::Come_Around_R, 0, 0, d));
        expected.push_back(code(Kind::Come_Around_L, 0, 0, d));
    }
    EXPECT_EQ(deep, expected);
    EXPECT_EQ(code(Kind::Come_Around_L, 0, 0, 60), 15728695);

    // A guard 4.2 m out: only 4.0 m, blocking judged at (x, -0.2). A stone
    // 20 cm to -x and 1 m in front of that point blocks the spin-0 draw,
    // though not a draw to the guard itself.
    const std::vector<int32_t> blocked =
        onlyKinds(rootCodes(boardOf(pos, {{0.0, -4.2}}, {{-0.2, -1.2}})), {Kind::Come_Around_R, Kind::Come_Around_L});
    EXPECT_EQ(blocked, (std::vector<int32_t>{code(Kind::Come_Around_L, 0, 0, 40)}));
    // A stone 10 cm in front of the tee would block a draw to (x, 0) from
    // both sides, but is behind (x, -0.2).
    const std::vector<int32_t> open =
        onlyKinds(rootCodes(boardOf(pos, {{0.0, -4.2}}, {{-0.2, -0.1}})), {Kind::Come_Around_R, Kind::Come_Around_L});
    EXPECT_EQ(open, (std::vector<int32_t>{code(Kind::Come_Around_R, 0, 0, 40), code(Kind::Come_Around_L, 0, 0, 40)}));
}

TEST(RootCandidates, GuardsStayDuringTheProtectedShots) {
    // Opponent stones: A in the house, T behind the house (outside it), G a
    // centre guard. Slots by distance: A 0, T 1, G 2; only A is in the house.
    const std::vector<Stone> opp = {{0.0, -0.5}, {0.3, -3.0}, {0.4, 1.95}};
    auto struck = [](const std::vector<int32_t>& codes, int kindR, int kindL) {
        std::vector<std::pair<int, int>> slots;
        for (int32_t c : codes) {
            const KillerMove m{c};
            if (m.kind() == kindR || m.kind() == kindL) slots.push_back({m.stoneSlot(), m.targetSlot()});
        }
        return slots;
    };
    using Slots = std::vector<std::pair<int, int>>;
    constexpr GameRules FOUR_ROCKS{16, 4};
    constexpr GameRules FIVE_ROCKS{16, 5};
    constexpr GameRules FGZ = httpServerRules(ProtectionRule::EveryGuard);
    constexpr GameRules NO_TICK = httpServerRules(ProtectionRule::CentreLine);
    // Shot 4 is the last protected one under five rocks, free under four.
    // The HTTP servers' rules protect shot 4 too; no_tick_rule protects only
    // centre-line stones, and G stands off the line.
    const struct {
        const char* what;
        GameRules rules;
        int shot;
        bool guardProtected;
    } cases[] = {{"four rocks, shot 3", FOUR_ROCKS, 3, true},
                 {"four rocks, shot 4", FOUR_ROCKS, 4, false},
                 {"five rocks, shot 4", FIVE_ROCKS, 4, true},
                 {"five rocks, shot 5", FIVE_ROCKS, 5, false},
                 {"fgz, shot 4", FGZ, 4, true},
                 {"fgz, shot 5", FGZ, 5, false},
                 {"no tick, shot 2", NO_TICK, 2, false}};
    for (const auto& c : cases) {
        for (int plan : {Plan::STEAL_CON, Plan::FORCE_1_AGG, Plan::SCORE_3_MORE}) {
            SCOPED_TRACE(testing::Message() << c.what << ", plan " << plan);
            Position pos = early(plan, c.rules.lastShot() - c.shot);
            pos.rules = c.rules;
            const Brumo::ThinkBoard b = boardOf(pos, {}, opp);
            const std::vector<int32_t> codes = rootCodes(b);
            if (c.guardProtected) {
                EXPECT_EQ(struck(codes, Kind::Hit_And_Stay_R, Kind::Hit_And_Stay_L), (Slots{{0, 0}}));
                // A onto T, right curl only (G stands in front of A on the +x side).
                EXPECT_EQ(struck(codes, Kind::RunBack_R, Kind::RunBack_L), (Slots{{0, 1}}));
            } else {
                EXPECT_EQ(struck(codes, Kind::Hit_And_Stay_R, Kind::Hit_And_Stay_L), (Slots{{0, 0}, {2, 0}, {2, 0}}));
                EXPECT_EQ(struck(codes, Kind::RunBack_R, Kind::RunBack_L),
                          (Slots{{0, 1}, {2, 0}, {2, 0}, {2, 1}, {2, 1}}));
            }
            // The search's nodes follow the same rule.
            EXPECT_EQ(nodeCodes(b), codes);
        }
    }
    // Preventing a steal, the guard may be run back at any time, though not hit.
    const std::vector<int32_t> steal = rootCodes(boardOf(early(Plan::PREVENT_STEAL, 12), {}, opp));
    EXPECT_EQ(struck(steal, Kind::Hit_And_Stay_R, Kind::Hit_And_Stay_L), (Slots{{0, 0}}));
    EXPECT_EQ(struck(steal, Kind::RunBack_R, Kind::RunBack_L), (Slots{{0, 1}, {2, 0}, {2, 0}, {2, 1}, {2, 1}}));
}

}  // namespace
}  // namespace Pebblon
