/*
 * Checks the path from a packed candidate code to the speeds and spin of a throw. Five tests send
 * codes through genKiller on the fixed board from position() and hold the result against a shot
 * aimed directly, or against the rules for spin and unconverted kinds. Two more throw named shots
 * on both ice models. The fixture prepares the simulator tables before the first conversion; the
 * last two tests need none and check the name arrays and the layout of the code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "tests/physics/classic_ice.h"
#include "board_builder.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/aim/shot_conversion.h"
#include "physics/aim/shot_generators.h"
#include "simulator_tables.h"
#include "strategy/draw_targets.h"
#include "strategy/killer.h"
#include "strategy/named_shots.h"

namespace Pebblon {
namespace {

using TestBoards::makeBoardForMover;
using TestBoards::Position;
using Shot = fMoveXY<double>;

// The fcv1 ice's model, built once for the tests that aim on it.
const Fcv1Model& fcv1Ice() {
    // Built on the first call and kept until the process ends, so boards and loops may hold plain
    // pointers to it.
    static const Fcv1Model model;
    return model;
}

// Starts from the zero shot with spin 0, so a kind genKiller does not convert comes back as three
// zeros. Tests that care about the spin passed in call genKiller themselves.
Shot convert(const Brumo::ThinkBoard& b, int32_t code) {
    Shot s{0.0, 0.0, 0};
    genKiller(b, KillerMove{code}, &s);
    return s;
}

// The spin goes in before the conversion because the aim depends on it: a stone curls to one side,
// so spins 0 and 1 need different vx to stop at the same point.
Shot drawTo(double x, double y, int spin) {
    Shot s{0.0, 0.0, spin};
    FastSimulator::FXYtoFMV(fPosXY<double>{x, y}, &s, classicIce());
    return s;
}

// Compares the doubles exactly, with no tolerance, so an expected shot has to come from the same
// arithmetic as the tested one.
void expectSameShot(const Shot& a, const Shot& b, std::string_view what) {
    EXPECT_EQ(a.vx, b.vx) << what;
    EXPECT_EQ(a.vy, b.vy) << what;
    EXPECT_EQ(a.spin, b.spin) << what;
}

// shotsLeft 10: colour 1 moves. Own stones by distance: (0.1, -0.5),
// (0.8, -3.0); opponent: (-0.2, 0.3), (0.5, 1.1), (0.0, -5.0).
Brumo::ThinkBoard position() {
    // shotsLeft must be set before the board is made: makeBoardForMover derives the mover from it,
    // 1 - 10 % 2 = 1, and files the first list under colour 1. Both lists run nearest first, so a
    // stone's place in its list is also its slot.
    Position pos;
    pos.shotsLeft = 10;
    return makeBoardForMover(pos, {{0.1, -0.5}, {0.8, -3.0}}, {{-0.2, 0.3}, {0.5, 1.1}, {0.0, -5.0}});
}

using GenKiller = WithSimulatorTables;

TEST_F(GenKiller, TeeDrawsAndStoneGuards) {
    const Brumo::ThinkBoard b = position();
    expectSameShot(convert(b, 42), drawTo(0, 0, 0), "Tee_Shot_R");
    expectSameShot(convert(b, 41), drawTo(0, 0, 1), "Tee_Shot_L");
    EXPECT_NE(convert(b, 42).vx, convert(b, 41).vx);
    // Stone_Guard_R, slot 0, 20 tenths: 2.0 m in front of (0.1, -0.5).
    EXPECT_EQ(KillerMove{5242962}.kind(), Kind::Stone_Guard_R);
    // The code is 20 * 262144 + 82: offset 20, both slots 0, kind 82. From y -0.5, 2.0 m in front
    // is -2.5.
    expectSameShot(convert(b, 5242962), drawTo(0.1, -2.5, 0), "Stone_Guard_R 20");
    expectSameShot(convert(b, KillerMove::make(Kind::Stone_Guard_L, 0, 0, 35).code), drawTo(0.1, -4.0, 1),
                   "Stone_Guard_L 35");
    expectSameShot(convert(b, KillerMove::make(Kind::Stone_Guard_R, 1, 0, 20).code), drawTo(0.8, -5.0, 0),
                   "Stone_Guard_R slot 1");
}

TEST_F(GenKiller, KindsLeftToTheRootLeaveTheZeroShot) {
    const Brumo::ThinkBoard b = position();
    // The first fourteen are the rootOnly kinds of the spin test below. 89, 200 and 255 are not
    // among the kinds that test converts, so a number without a shot must leave the zeros too.
    for (int kind : {12, 13, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 71, 72, 89, 200, 255}) {
        const Shot s = convert(b, kind);
        EXPECT_EQ(s.vx, 0.0) << kind;
        EXPECT_EQ(s.vy, 0.0) << kind;
        EXPECT_EQ(s.spin, 0) << kind;
    }
}

TEST_F(GenKiller, PassThrowsTheStoneAwayWithTheCallersSpin) {
    const Brumo::ThinkBoard b = position();
    for (int spin : {0, 1}) {
        // Calls genKiller directly because convert() starts at spin 0, which would hide a PASS
        // that resets spin 1 to 0.
        Shot s{0.0, 0.0, spin};
        genKiller(b, KillerMove{Kind::PASS}, &s);
        EXPECT_EQ(s.vx, -3.1);
        EXPECT_EQ(s.vy, 26.9);
        EXPECT_EQ(s.spin, spin);
    }
}

TEST_F(GenKiller, NamedShotsUseTheirStonesAndGenerators) {
    const Brumo::ThinkBoard b = position();
    // These follow from shotsLeft 10 in position(); an odd value there would swap them.
    const int mover = 1, opponent = 0;
    const auto& own = b.stones[mover];
    const auto& opp = b.stones[opponent];
    // Builds the expected shot as convert() builds the tested one, except that the spin the kind's
    // name calls for is put in first; the generator is given it in no other way.
    auto with = [](int spin, auto generate) {
        Shot s{0.0, 0.0, spin};
        generate(&s);
        return s;
    };
    struct Case {
        const char* what;
        int32_t code;
        Shot expected;
    };
    // Which side a slot refers to depends on the kind. Plain hits and run-backs start from an
    // opponent stone and _COL_ ones from an own stone, while plain freezes, come-arounds and
    // raises use an own stone and _OPS_ ones an opponent's. The target slot of both run-backs is
    // an opponent stone. Guards subtract their distance from the stone's y: -0.5 - 4.0 = -4.5, and
    // -0.5 - 2.5 = -3.0 for the tight one. Long decimals such as 0.6100000143051147 are float
    // values widened to double; a plain 0.61 could break the exact comparison.
    const Case cases[] = {
        {"middle hit on the nearest opponent stone, whatever the slot field",
         KillerMove::make(Kind::HITMIDDLE_OPS1_R, 2).code,
         with(0, [&](Shot* s) { genMiddleHit(opp[0], s, classicIce()); })},
        {"middle hit on the second opponent stone", KillerMove::make(Kind::HITMIDDLE_OPS2_L).code,
         with(1, [&](Shot* s) { genMiddleHit(opp[1], s, classicIce()); })},
        {"hit and stay on opponent slot 1", KillerMove::make(Kind::Hit_And_Stay_R, 1).code,
         with(0, [&](Shot* s) { genStrongHit(opp[1], s, classicIce()); })},
        {"hit and stay on own slot 0", KillerMove::make(Kind::Hit_And_Stay_COL_L, 0).code,
         with(1, [&](Shot* s) { genStrongHit(own[0], s, classicIce()); })},
        {"run opponent 0 back onto opponent 1", KillerMove::make(Kind::RunBack_L, 0, 1).code,
         with(1, [&](Shot* s) { gen_RunBack(opp[0], opp[1], s, classicIce()); })},
        {"run own 0 back onto opponent 0", KillerMove::make(Kind::RunBack_COL_R, 0, 0).code,
         with(0, [&](Shot* s) { gen_RunBack(own[0], opp[0], s, classicIce()); })},
        {"come around the opponent's guard at 4.5 m", KillerMove::make(Kind::Come_Around_OPS_R, 2, 0, 45).code,
         with(0, [&](Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(opp[2], 45), s, classicIce()); })},
        {"come around own guard at 4.0 m", KillerMove::make(Kind::Come_Around_L, 1, 0, 40).code,
         with(1, [&](Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(own[1], 40), s, classicIce()); })},
        {"centre freeze on own", KillerMove::make(Kind::Center_Freeze_R, 0).code,
         with(0, [&](Shot* s) { gen_Center_Freeze(own[0], s, classicIce()); })},
        {"corner freeze left on opponent", KillerMove::make(Kind::Corner_Freeze_OPS_L, 1).code,
         with(1,
              [&](Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::cornerFreezeLeftPoint(opp[1]), s, classicIce()); })},
        {"corner freeze right on own", KillerMove::make(Kind::Corner_Freeze_R, 0).code,
         with(0,
              [&](Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::cornerFreezeRightPoint(own[0]), s, classicIce()); })},
        {"split of own slot 1", KillerMove::make(Kind::Split_Shot_L, 1).code,
         with(1, [&](Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::splitPoint(own[1]), s, classicIce()); })},
        {"split tick of own", KillerMove::make(Kind::Split_Tick_Shot_R, 0).code,
         with(0, [&](Shot* s) { gen_Tick_Shot(own[0], s, classicIce()); })},
        {"raise own", KillerMove::make(Kind::Raise_Shot_L, 0).code,
         with(1, [&](Shot* s) { gen_Raise_Shot(own[0], s, classicIce()); })},
        {"raise opponent", KillerMove::make(Kind::Raise_Shot_OPS_R, 1).code,
         with(0, [&](Shot* s) { gen_Raise_Shot(opp[1], s, classicIce()); })},
        {"level with the opponent on the tee line", KillerMove::make(Kind::Tee_Line_Shot_OPS_L, 1).code,
         drawTo(0.5, 0.0, 1)},
        {"shot guard 4 m in front of own", KillerMove::make(Kind::Shot_Guard_R, 0).code, drawTo(0.1, -4.5, 0)},
        {"tight shot guard", KillerMove::make(Kind::Shot_Tight_Guard_L, 0).code, drawTo(0.1, -3.0, 1)},
        {"right guard", Kind::Right_Guard, drawTo(0.9200000166893005, -4.0, 0)},
        {"left high guard", Kind::Left_High_Guard, drawTo(-0.9200000166893005, -6.0, 1)},
        {"centre tight guard", Kind::Center_Tight_Guard, drawTo(0.0, -2.5, 0)},
        {"side draw, early list", Kind::RIGHT_SIDE_SHOT_L, drawTo(1.5400000512599945, 0.0, 1)},
        {"short tee draw, early list", Kind::SHORT_TEE_SHOT_R, drawTo(0.0, -0.9, 0)},
        {"old left guard", Kind::GUARD_LEFT, drawTo(-1.2, -3.0, 1)},
        {"long tee draw", Kind::Long_Tee_Shot_R, drawTo(0.0, 0.6100000143051147, 0)},
        {"left side draw 2", Kind::Left_Side_Shot2_L, drawTo(-1.2200000286102295, 0.0, 1)},
    };
    for (const Case& c : cases) expectSameShot(convert(b, c.code), c.expected, c.what);
}

TEST_F(GenKiller, SpinFollowsTheNameOfEveryConvertedKind) {
    const Brumo::ThinkBoard b = position();
    const std::set<int> rootOnly = {12, 13, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 71, 72};
    // Starts at 1 because PASS, kind 0, keeps the caller's spin and would fail the check.
    for (int kind = 1; kind < KILLER_KIND_COUNT; ++kind) {
        if (rootOnly.count(kind)) continue;
        const std::string name(KillerStr[kind]);
        int expectedSpin;
        // The suffix decides first, so Left_Side_Shot2_L gets its 1 from _L. Only names without a
        // suffix are searched for a side, and since find() is case sensitive, GUARD_LEFT needs its
        // own comparison.
        if (name.ends_with("_R")) expectedSpin = 0;
        else if (name.ends_with("_L")) expectedSpin = 1;
        else expectedSpin = name.find("Left") != std::string::npos || name == "GUARD_LEFT" ? 1 : 0;
        // Start from the other spin so a kind that forgets to set it shows.
        Shot s{0.0, 0.0, 1 - expectedSpin};
        // Slot 0 and target 1 are filled on both sides and differ, so a run-back between two
        // opponent stones gets two separate stones. Offset 40 gives the kinds that read it a
        // distance of 4.0 m.
        genKiller(b, KillerMove::make(kind, 0, 1, 40), &s);
        EXPECT_EQ(s.spin, expectedSpin) << name;
        // Catches a kind that sets its spin but no speed, which would leave vy at 0.
        EXPECT_GT(s.vy, 20.0) << name << ": a real throw";
    }
}

// The playouts and the root's cells must aim at the same shot for every kind
// both offer; the root only adds its region. With every slot the code names
// holding a stone, the tree's empty-slot rule does not come into play.
TEST_F(GenKiller, TreeAndRootThrowTheSameShotForEveryKindBothOffer) {
    // The coordinates are those of position(): own slot 0, then opponent slots 0 and 1, the
    // opponent pair given twice.
    const ShotStones stones{{0.1, -0.5, 0.0, 0.0},
                            {-0.2, 0.3, 0.0, 0.0},
                            {0.5, 1.1, 0.0, 0.0},
                            {-0.2, 0.3, 0.0, 0.0},
                            {0.5, 1.1, 0.0, 0.0}};
    int both = 0;
    for (int kind = 0; kind < KILLER_KIND_COUNT; ++kind) {
        const NamedShot tree = treeShot(kind, 40, stones);
        const NamedShot root = rootShot(kind, 40, stones);
        if (tree.shape == ShotShape::None || root.shape == ShotShape::None) continue;
        ++both;
        // The casts give both pointers one type, which a braced list in a range-for needs.
        for (const Ice* ice : {static_cast<const Ice*>(&classicIce()), static_cast<const Ice*>(&fcv1Ice())}) {
            Shot exact{0.0, 0.0, 0};
            throwNamedShot(tree, &exact, *ice);
            fRMoveXY<double> ranged{0.0, 0.0, 0, 0.0, 0.0};
            throwNamedShot(root, &ranged, *ice);
            // Only the speeds and the spin are compared; the two further fields of the root's shot
            // have no counterpart in the tree's.
            expectSameShot(exact, Shot{ranged.vx, ranged.vy, ranged.spin}, KillerStr[kind]);
        }
        // PASS is offered by both sides but aims at no point, so it is exempt from having a
        // region.
        if (kind != Kind::PASS) { EXPECT_GT(root.region, 0.0) << KillerStr[kind]; }
    }
    // Every kind from Center_Guard on but the two ticks, the tee draws, PASS
    // and the middle hits.
    EXPECT_EQ(both, 59 + 2 + 1 + 4);
}

// A named draw comes to rest at its point on the ice of the board it is
// thrown on: aimed with the other ice's tables it would miss by metres.
TEST_F(GenKiller, NamedDrawsAreAimedOnTheBoardsIce) {
    // Four points, two spins and two ices make 16 draws, reaching from behind the tee to 4.5 m in
    // front of it.
    const fPosXY<double> points[] = {{0.0, 0.0}, {0.6, -0.8}, {-1.2, 0.4}, {0.3, -4.5}};
    for (const Ice* ice : {static_cast<const Ice*>(&classicIce()), static_cast<const Ice*>(&fcv1Ice())}) {
        for (const fPosXY<double>& p : points) {
            for (int spin = 0; spin < 2; ++spin) {
                // A new empty board for each draw: no earlier stone can be in the way, and the
                // thrown one is found in slot 0.
                Brumo::ThinkBoard b;
                b.clear();
                b.ice = ice;
                b.shotsLeft = 15;
                NamedShot draw;
                draw.shape = ShotShape::Draw;
                draw.point = p;
                draw.spin = spin;
                Shot shot{0.0, 0.0, 0};
                throwNamedShot(draw, &shot, *ice);
                // ASSERT rather than EXPECT, because slot 0 holds no stone to measure if the draw
                // did not come to rest on the sheet.
                ASSERT_EQ(b.makeMoveExact(shot), Brumo::MOVE_RESTED);
                const fPosXYRT<double>& rest = b.stones[b.mover()][0];
                // The tolerance is 2 cm in any direction, unlike the exact comparisons above,
                // because here a simulated path is measured against the aimed point.
                EXPECT_LT(std::hypot(rest.x - p.x, rest.y - p.y), 0.02)
                    << (ice == &fcv1Ice() ? "fcv1" : "classic") << " draw to (" << p.x << ", " << p.y << ") spin "
                    << spin;
            }
        }
    }
}

TEST(KillerNames, EveryKindAndPlanIsNamedOnce) {
    // A set merges equal strings, so its size reaches the kind count only if no two kinds share a
    // name.
    std::set<std::string> names(std::begin(KillerStr), std::end(KillerStr));
    EXPECT_EQ(names.size(), size_t(KILLER_KIND_COUNT));
    EXPECT_EQ(names.count(""), 0u);
    // The fixed entries pin the order as well: two swapped names would leave the set's size
    // unchanged but label the wrong kinds.
    EXPECT_EQ(KillerStr[0], "PASS");
    EXPECT_EQ(KillerStr[Kind::Center_Guard], "Center_Guard");
    EXPECT_EQ(KillerStr[Kind::Come_Around_L], "Come_Around_L");
    EXPECT_EQ(KillerStr[Kind::Stone_Guard_R], "Stone_Guard_R");
    EXPECT_EQ(KillerStr[88], "Tee_Line_Shot_OPS_R");
    EXPECT_EQ(EndPlanStr[0], "");
    EXPECT_EQ(EndPlanStr[Plan::STEAL_CON], "STEAL_CON");
    EXPECT_EQ(EndPlanStr[Plan::PREVENT_STEAL], "PREVENT_STEAL");
    std::set<std::string> plans(std::begin(EndPlanStr), std::end(EndPlanStr));
    EXPECT_EQ(plans.size(), size_t(END_PLAN_COUNT));
}

// The sum below shows the layout: kind in the low bits, stone slot from 1024, target slot from
// 8192, the play-at-once flag at 65536 and the offset from 262144. Slot 7 is the largest that
// fits, since a target of 8 would add 65536 and set the flag.
TEST(KillerMoveCode, FieldsRoundTrip) {
    const KillerMove m = KillerMove::make(Kind::RunBack_COL_L, 5, 7, 63, true);
    EXPECT_EQ(m.kind(), Kind::RunBack_COL_L);
    EXPECT_EQ(m.stoneSlot(), 5);
    EXPECT_EQ(m.targetSlot(), 7);
    EXPECT_EQ(m.offsetTenths(), 63);
    EXPECT_TRUE(m.playAtOnce());
    EXPECT_EQ(m.code, Kind::RunBack_COL_L + 1024 * 5 + 8192 * 7 + 65536 + 262144 * 63);
    // 15728695 is 60 * 262144 + 55: offset 60, kind 55, both slots 0 and no flag.
    EXPECT_EQ(KillerMove{15728695}.offsetTenths(), 60);
    EXPECT_EQ(KillerMove{15728695}.kind(), Kind::Come_Around_L);
    EXPECT_FALSE(KillerMove{15728695}.playAtOnce());
    // 65541 is 65536 + 5: the flag and kind 5, with slots and offset 0.
    EXPECT_EQ(KillerMove{65541}.kind(), Kind::RIGHT_SIDE_SHOT_R);
    EXPECT_TRUE(KillerMove{65541}.playAtOnce());
}

}  // namespace
}  // namespace Pebblon
