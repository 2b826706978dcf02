/*
 * Tests how coded candidate shots become either a shot played at once or the children of the
 * search root, and how the final child is picked. A code made by code() goes to
 * immediateCandidate, immediateShot, rootCandidateShot or, as a list, addRootChildren, which on
 * late boards also appends quarters of the whole shot space as a grid. rootCandidateShot writes
 * into a work shot owned by the caller, and addRootChildren carries one such shot from candidate
 * to candidate, so whatever a rule leaves unwritten survives. Expected shots come from the same
 * conversion and generators, through drawShot and generated, and are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/physics/classic_ice.h"
#include "physics/aim/shot_conversion.h"
#include "physics/aim/shot_generators.h"
#include "search/player_candidates.h"
#include "strategy/draw_targets.h"
#include "tests/search/player_test_support.h"

namespace Pebblon::Brumo {
namespace {

using PlayerTest::boardWith;
using PlayerTest::buildTablesOnce;

// The parameter order differs from KillerMove::make: here atOnce comes before tenths, there tenths
// comes first. A bool and an int convert into each other silently, so a swapped pair would still
// compile. A call that wants tenths must therefore spell out atOnce, as in code(kind, 0, 0, false,
// 30).
KillerMove code(int kind, int slot = 0, int target = 0, bool atOnce = false, int tenths = 0) {
    return KillerMove::make(kind, slot, target, tenths, atOnce);
}

// A work shot left over from an unrelated earlier candidate.
constexpr fRMoveXY<double> STALE{1.5, 31.0, 1, 3.0, 3.0};

// Doubles are compared with EXPECT_EQ, so an expected value has to come from the same operations
// in the same precision; a value that is merely close fails. The checks are non-fatal, so one run
// reports every field that differs, each labelled with what.
void expectSameShot(const fRMoveXY<double>& got, const fRMoveXY<double>& want, const std::string& what) {
    EXPECT_EQ(got.vx, want.vx) << what;
    EXPECT_EQ(got.vy, want.vy) << what;
    EXPECT_EQ(got.spin, want.spin) << what;
    EXPECT_EQ(got.wx, want.wx) << what;
    EXPECT_EQ(got.wy, want.wy) << what;
}

// Aims at the point (x, y) on the sheet, converting it into velocities. The spin is set before the
// conversion, because it can only reach FXYtoFMV inside the shot. The same tolerance goes on both
// axes, and 0.0 stands for an exact shot.
fRMoveXY<double> drawShot(double x, double y, int spin, double tolerance) {
    fRMoveXY<double> s{0.0, 0.0, spin, 0.0, 0.0};
    FastSimulator::FXYtoFMV(fPosXY<double>{x, y}, &s, classicIce());
    s.wx = s.wy = tolerance;
    return s;
}

// Runs a generator on an otherwise zero shot. The callable receives only the pointer, so the spin
// has to be stored first. The tolerance is set afterwards and so replaces anything the generator
// may have left in wx and wy.
template <class Generate>
fRMoveXY<double> generated(int spin, Generate generate) {
    fRMoveXY<double> s{0.0, 0.0, spin, 0.0, 0.0};
    generate(&s);
    s.wx = 0.296875;  // the region of a generated root shot
    s.wy = 0.296875;
    return s;
}

// SetUp runs before each test, so a single test picked by a filter also finds the tables built.
class PlayerCandidates : public ::testing::Test {
protected:
    void SetUp() override { buildTablesOnce(); }
};

// Pins down the rule: the first marked candidate is taken at any stage of the end, and a lone
// unmarked one only in the first half. The boundary lies between shotsLeft 8, which still plays
// it, and 7, which does not. The expected value is an index into the list, or -1 when nothing is
// played at once.
TEST_F(PlayerCandidates, WhichCandidateIsPlayedAtOnce) {
    const KillerMove plain = code(Kind::Tee_Shot_R), plain2 = code(Kind::Tee_Shot_L),
                     atOnce = code(Kind::SHORT_TEE_SHOT_R, 0, 0, true);
    struct Case {
        const char* what;
        std::vector<KillerMove> codes;
        int shotsLeft;
        int expected;
    } cases[] = {
        {"lone candidate, first half", {plain}, 8, 0},
        {"lone candidate, shot 0", {plain}, 15, 0},
        {"lone candidate, second half", {plain}, 7, -1},
        {"lone candidate marked, second half", {atOnce}, 3, 0},
        {"first marked candidate wins", {plain, atOnce, atOnce}, 12, 1},
        {"several unmarked", {plain, plain2}, 12, -1},
        {"no candidate", {}, 12, -1},
    };
    // For the empty list data() may be null, so a count of 0 has to give -1 without reading a
    // code.
    for (const Case& c : cases)
        EXPECT_EQ(immediateCandidate(c.codes.data(), static_cast<int>(c.codes.size()), c.shotsLeft), c.expected)
            << c.what;
}

// Packs the expected word by hand instead of calling MoveXY, so a change of the bit layout shows
// up here. The vx index takes bits 0 to 15, the vy index bits 16 to 31, and the spin bit 32.
TEST_F(PlayerCandidates, ImmediateShotIsTheLevelZeroWordOfTheExactShot) {
    // shotsLeft 6: the mover is colour 1; its stone in slot 0 at (0.1, -0.5).
    const ThinkBoard b = boardWith(6, {{0.4, 0.3}}, {{0.1, -0.5}});
    for (const KillerMove& m : {code(Kind::Tee_Shot_R), code(Kind::RIGHT_SIDE_SHOT_R, 0, 0, true),
                                code(Kind::Stone_Guard_R, 0, 0, false, 20)}) {
        fMoveXY<double> exact{0.0, 0.0, 0};
        genKiller(b, m, &exact);
        const MoveXY word = immediateShot(b, m);
        // Maps a velocity range of 6.2 onto 32768 steps: 32768 / 6.2 = 5285.16. The vx range
        // starts at -3.1 and the vy range at 26.9, so a vx of 0 gives 3.1 * 5285.16 = 16384, the
        // middle. The fraction is cut off, not rounded. A shot below either start would give a
        // negative number, which must not reach the unsigned cast.
        const uint64_t vx = static_cast<uint64_t>(std::trunc((exact.vx + 3.1) * 5285.1612903225805));
        const uint64_t vy = static_cast<uint64_t>(std::trunc((exact.vy - 26.9) * 5285.1612903225805));
        EXPECT_EQ(word.word, (((vy << 16) | vx) & 0xFFFFFFFFu) | (static_cast<uint64_t>(exact.spin) << 32))
            << "code " << m.code;
        EXPECT_EQ(word.level(), 0);
    }
}

TEST_F(PlayerCandidates, FallbackIsASpinZeroTeeDraw) {
    const fRMoveXY<double> tee = drawShot(0.0, 0.0, 0, 0.0);
    const MoveXY word = fallbackTeeDraw(classicIce());
    EXPECT_EQ(word.spin(), 0);
    EXPECT_EQ(word.level(), 0);
    // Same scale as in the previous test: the index is the truncated distance from the lower end
    // of the range, here -3.1 for vx and 26.9 for vy.
    EXPECT_EQ(word.vxIndex(), static_cast<int>(std::trunc((tee.vx + 3.1) * 5285.1612903225805)));
    EXPECT_EQ(word.vyIndex(), static_cast<int>(std::trunc((tee.vy - 26.9) * 5285.1612903225805)));
}

// The distance in tenths is worked out as a float and then widened. For 3 tenths that gives
// 0.30000001192092896, not the double 0.3, and the exact comparison tells them apart. 2.0, 3.0 and
// 3.5 have exact float values and show no difference.
TEST_F(PlayerCandidates, StoneGuardDistanceInSinglePrecision) {
    EXPECT_EQ(stoneGuardOffset(3), 0.30000001192092896);
    EXPECT_EQ(stoneGuardOffset(30), 3.0);
    EXPECT_EQ(stoneGuardOffset(20), 2.0);
    EXPECT_EQ(stoneGuardOffset(35), 3.5);

    // shotsLeft 9: the mover is colour 0, its stone in slot 0 at (0.1, -0.5).
    const ThinkBoard b = boardWith(9, {{0.1, -0.5}}, {{-0.3, 0.2}});
    fRMoveXY<double> work = STALE;
    ASSERT_TRUE(rootCandidateShot(b, code(Kind::Stone_Guard_R, 0, 0, false, 3), &work));
    // The guard lies at the stone's own x, with the offset subtracted from its y: at 30 tenths,
    // -0.5 - 3.0 = -3.5. The subtraction is written out here so that it rounds just as the tested
    // code does.
    expectSameShot(work, drawShot(0.1, -0.5 - 0.30000001192092896, 0, 0.59375), "Stone_Guard_R at 3 tenths");
    ASSERT_TRUE(rootCandidateShot(b, code(Kind::Stone_Guard_R, 0, 0, false, 30), &work));
    expectSameShot(work, drawShot(0.1, -3.5, 0, 0.59375), "Stone_Guard_R at 30 tenths");
    ASSERT_TRUE(rootCandidateShot(b, code(Kind::Stone_Guard_L, 0, 0, false, 30), &work));
    expectSameShot(work, drawShot(0.1, -3.5, 1, 0.59375), "Stone_Guard_L at 30 tenths");
}

TEST_F(PlayerCandidates, EveryKindFollowsItsRule) {
    // shotsLeft 6: colour 1 moves. Own stones (colour 1) and opponent stones
    // (colour 0), two of each, sorted by distance from the tee.
    const ThinkBoard b = boardWith(6, {{0.2, 0.1}, {-0.6, 0.9}}, {{0.3, -0.4}, {-0.5, -3.2}});
    const fPosXYRT<double>& own0 = b.stones[1][0];
    const fPosXYRT<double>& own1 = b.stones[1][1];
    const fPosXYRT<double>& opp0 = b.stones[0][0];
    const fPosXYRT<double>& opp1 = b.stones[0][1];
    // The table relies on slot 1 holding the farther stone of each colour. Should the sorting
    // change, these assertions stop the test before dozens of cases fail with misleading messages.
    ASSERT_NEAR(own1.y, -3.2, 1e-12);
    ASSERT_NEAR(opp1.x, -0.6, 1e-12);
    using G = fRMoveXY<double>*;
    // In this table an _L kind has spin 1 and an _R kind spin 0. Kinds with OPS1 or OPS2 in the
    // name fix the opponent stone themselves: HITSTRONG_OPS1_R carries slot 5 and still aims at
    // opp0. Elsewhere slot picks the stone, and for run-backs target picks the second one, so
    // RunBack_COL_R with slot 0 and target 1 goes from own0 to opp1. Constants such as
    // 0.6100000143051147 are floats widened to double and must keep every digit.
    struct Case {
        const char* what;
        KillerMove code;
        fRMoveXY<double> expected;
    } cases[] = {
        {"TEE_SHOT_R", code(Kind::TEE_SHOT_R), drawShot(0.0, 0.0, 0, 0.59375)},
        {"TEE_SHOT_L", code(Kind::TEE_SHOT_L), drawShot(0.0, 0.0, 1, 0.59375)},
        {"HITSTRONG_OPS1_R", code(Kind::HITSTRONG_OPS1_R, 5),
         generated(0, [&](G s) { genStrongHit(opp0, s, classicIce()); })},
        {"HITMIDDLE_OPS1_L", code(Kind::HITMIDDLE_OPS1_L),
         generated(1, [&](G s) { genMiddleHit(opp0, s, classicIce()); })},
        {"HITWEAK_OPS1_R", code(Kind::HITWEAK_OPS1_R), generated(0, [&](G s) { genWeakHit(opp0, s, classicIce()); })},
        {"FREEZE_OPS1_L", code(Kind::FREEZE_OPS1_L),
         generated(1, [&](G s) { gen_Center_Freeze(opp0, s, classicIce()); })},
        {"HITSTRONG_OPS2_L", code(Kind::HITSTRONG_OPS2_L),
         generated(1, [&](G s) { genStrongHit(opp1, s, classicIce()); })},
        {"HITMIDDLE_OPS2_R", code(Kind::HITMIDDLE_OPS2_R),
         generated(0, [&](G s) { genMiddleHit(opp1, s, classicIce()); })},
        {"HITWEAK_OPS2_L", code(Kind::HITWEAK_OPS2_L), generated(1, [&](G s) { genWeakHit(opp1, s, classicIce()); })},
        {"FREEZE_OPS2_R", code(Kind::FREEZE_OPS2_R),
         generated(0, [&](G s) { gen_Center_Freeze(opp1, s, classicIce()); })},
        {"Center_Guard", code(Kind::Center_Guard), drawShot(0.0, -4.0, 0, 0.59375)},
        {"Center_Tight_Guard", code(Kind::Center_Tight_Guard), drawShot(0.0, -2.5, 0, 0.59375)},
        {"Center_High_Guard", code(Kind::Center_High_Guard), drawShot(0.0, -6.0, 0, 0.59375)},
        {"Right_Guard", code(Kind::Right_Guard), drawShot(0.9200000166893005, -4.0, 0, 0.59375)},
        {"Right_Tight_Guard", code(Kind::Right_Tight_Guard), drawShot(0.9200000166893005, -2.5, 0, 0.59375)},
        {"Right_High_Guard", code(Kind::Right_High_Guard), drawShot(0.9200000166893005, -6.0, 0, 0.59375)},
        {"Left_Guard", code(Kind::Left_Guard), drawShot(-0.9200000166893005, -4.0, 1, 0.59375)},
        {"Left_Tight_Guard", code(Kind::Left_Tight_Guard), drawShot(-0.9200000166893005, -2.5, 1, 0.59375)},
        {"Left_High_Guard", code(Kind::Left_High_Guard), drawShot(-0.9200000166893005, -6.0, 1, 0.59375)},
        {"Shot_Guard_L", code(Kind::Shot_Guard_L, 1), drawShot(own1.x, own1.y - 4.0, 1, 0.59375)},
        {"Shot_Guard_R", code(Kind::Shot_Guard_R), drawShot(own0.x, own0.y - 4.0, 0, 0.59375)},
        {"Shot_Tight_Guard_L", code(Kind::Shot_Tight_Guard_L), drawShot(own0.x, own0.y - 2.5, 1, 0.59375)},
        {"Shot_Tight_Guard_R", code(Kind::Shot_Tight_Guard_R, 1), drawShot(own1.x, own1.y - 2.5, 0, 0.59375)},
        {"Tee_Shot_L", code(Kind::Tee_Shot_L), drawShot(0.0, 0.0, 1, 0.59375)},
        {"Tee_Shot_R", code(Kind::Tee_Shot_R), drawShot(0.0, 0.0, 0, 0.59375)},
        {"Short_Tee_Shot_L", code(Kind::Short_Tee_Shot_L), drawShot(0.0, -0.6100000143051147, 1, 0.59375)},
        {"Long_Tee_Shot_R", code(Kind::Long_Tee_Shot_R), drawShot(0.0, 0.6100000143051147, 0, 0.59375)},
        {"Right_Side_Shot1_L", code(Kind::Right_Side_Shot1_L), drawShot(0.6100000143051147, 0.0, 1, 0.59375)},
        {"Right_Side_Shot2_R", code(Kind::Right_Side_Shot2_R), drawShot(1.2200000286102295, 0.0, 0, 0.59375)},
        {"Left_Side_Shot1_R", code(Kind::Left_Side_Shot1_R), drawShot(-0.6100000143051147, 0.0, 0, 0.59375)},
        {"Left_Side_Shot2_L", code(Kind::Left_Side_Shot2_L), drawShot(-1.2200000286102295, 0.0, 1, 0.59375)},
        {"Come_Around_L", code(Kind::Come_Around_L, 1, 0, false, 55),
         generated(1, [&](G s) { FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(own1, 55), s, classicIce()); })},
        {"Come_Around_OPS_R", code(Kind::Come_Around_OPS_R, 1, 0, false, 40),
         generated(0, [&](G s) { FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(opp1, 40), s, classicIce()); })},
        {"Center_Freeze_L", code(Kind::Center_Freeze_L),
         generated(1, [&](G s) { gen_Center_Freeze(own0, s, classicIce()); })},
        {"Corner_Freeze_L", code(Kind::Corner_Freeze_L),
         drawShot(own0.x - 0.20506096064353999, own0.y - 0.19506096064354, 1, 0.296875)},
        {"Corner_Freeze_R", code(Kind::Corner_Freeze_R, 1),
         drawShot(own1.x + 0.20506096064353999, own1.y - 0.19506096064354, 0, 0.296875)},
        {"Corner_Freeze_OPS_L", code(Kind::Corner_Freeze_OPS_L, 1),
         drawShot(opp1.x - 0.20506096064353999, opp1.y - 0.19506096064354, 1, 0.296875)},
        {"Corner_Freeze_OPS_R", code(Kind::Corner_Freeze_OPS_R),
         drawShot(opp0.x + 0.20506096064353999, opp0.y - 0.19506096064354, 0, 0.296875)},
        {"Split_Shot_L", code(Kind::Split_Shot_L), drawShot(-own0.x, own0.y, 1, 0.296875)},
        {"Split_Tick_Shot_R", code(Kind::Split_Tick_Shot_R),
         generated(0, [&](G s) { gen_Tick_Shot(own0, s, classicIce()); })},
        {"Raise_Shot_L", code(Kind::Raise_Shot_L, 1),
         generated(1, [&](G s) { gen_Raise_Shot(own1, s, classicIce()); })},
        {"Hit_And_Stay_R", code(Kind::Hit_And_Stay_R, 1),
         generated(0, [&](G s) { genStrongHit(opp1, s, classicIce()); })},
        {"RunBack_L", code(Kind::RunBack_L, 1, 0),
         generated(1, [&](G s) { gen_RunBack(opp1, opp0, s, classicIce()); })},
        {"RunBack_COL_R", code(Kind::RunBack_COL_R, 0, 1),
         generated(0, [&](G s) { gen_RunBack(own0, opp1, s, classicIce()); })},
        {"Hit_And_Stay_COL_L", code(Kind::Hit_And_Stay_COL_L),
         generated(1, [&](G s) { genStrongHit(own0, s, classicIce()); })},
        {"Raise_Shot_OPS_R", code(Kind::Raise_Shot_OPS_R, 1),
         generated(0, [&](G s) { gen_Raise_Shot(opp1, s, classicIce()); })},
        {"Tee_Line_Shot_OPS_L", code(Kind::Tee_Line_Shot_OPS_L, 1), drawShot(opp1.x, 0.0, 1, 0.59375)},
    };
    for (const Case& c : cases) {
        // Each case starts again from STALE. Its spin of 1 and tolerance of 3.0 would show through
        // wherever a rule forgot to write a field, which a zeroed shot or the previous result
        // could hide.
        fRMoveXY<double> work = STALE;
        ASSERT_TRUE(rootCandidateShot(b, c.code, &work)) << c.what;
        expectSameShot(work, c.expected, c.what);
    }
}

TEST_F(PlayerCandidates, OpponentFreezeIsTheCentreFreezeGenerator) {
    // shotsLeft 5: colour 0 moves; the opponent's stone in slot 1 is aimed at.
    const ThinkBoard b = boardWith(5, {{0.0, -0.2}}, {{0.3, 0.1}, {-0.8, 0.7}});
    // Slot 1 holds (-0.8, 0.7), since it lies farther from the tee than (0.3, 0.1).
    const fRMoveXY<double> expected =
        generated(0, [&](fRMoveXY<double>* s) { gen_Center_Freeze(b.stones[1][1], s, classicIce()); });
    fRMoveXY<double> work = STALE;
    ASSERT_TRUE(rootCandidateShot(b, code(Kind::Center_Freeze_OPS_R, 1), &work));
    expectSameShot(work, expected, "Center_Freeze_OPS_R");
    // A tolerance of 0.296875 spans about 0.296875 * 5285.16 = 1569 index steps, which lies
    // between 2^10 and 2^11; the cell gets the lower power, level 10.
    EXPECT_EQ(MoveXY::fromRangedShot(work).level(), 10);
}

TEST_F(PlayerCandidates, KindsWithoutRuleRepeatThePreviousShot) {
    const ThinkBoard b = boardWith(9, {{0.1, -0.5}}, {{-0.3, 0.2}});
    // For these kinds the result is false and the work shot stays untouched, which lets
    // addRootChildren repeat the cell of the candidate before.
    for (int kind : {3, 9, 11, 71, 72}) {
        fRMoveXY<double> work = STALE;
        EXPECT_FALSE(rootCandidateShot(b, code(kind), &work)) << kind;
        expectSameShot(work, STALE, "kind " + std::to_string(kind));
    }
    // PASS takes only the lowest corner of the shot space.
    fRMoveXY<double> work = STALE;
    ASSERT_TRUE(rootCandidateShot(b, code(Kind::PASS), &work));
    // PASS returns true although it writes only vx and vy; spin and tolerance stay those of the
    // shot before. Clearing them here would change the cell that a later PASS gets on the root.
    expectSameShot(work, {-3.1, 26.9, STALE.spin, STALE.wx, STALE.wy}, "PASS");
}

// The order of the codes matters, because each one starts from the shot its predecessor left.
// Tick_Shot_L repeats the tee draw, and the equal cells 1 and 2 are both kept, not merged. The
// last PASS inherits spin 1 and tolerance 0.59375, about 3138 index steps, and so becomes a level
// 11 cell, while the first PASS is a level 0 cell.
TEST_F(PlayerCandidates, RootChildrenShareOneWorkShot) {
    RootNode<MoveXY> root;
    const ThinkBoard b = boardWith(9, {{0.1, -0.5}}, {{-0.3, 0.2}});
    // A first PASS has spin 0 and no tolerance; a later one keeps the
    // previous candidate's spin and tolerance; a kind without rule repeats
    // the previous cell.
    const KillerMove codes[] = {code(Kind::PASS), code(Kind::Tee_Shot_L), code(Kind::Tick_Shot_L), code(Kind::PASS)};
    DSFMT rng;
    dsfmt_init_gen_rand(&rng, 1);
    const RootChildren made = addRootChildren(&root, b, codes, 4, &rng);
    EXPECT_EQ(made.candidates, 4);
    EXPECT_EQ(made.grid, 0);
    ASSERT_EQ(root.childCount, 4);
    const MoveXY tee = MoveXY::fromRangedShot(drawShot(0.0, 0.0, 1, 0.59375));
    EXPECT_EQ(root.cells[0].cell, MoveXY::make(0, 0, 0, 0));
    EXPECT_EQ(root.cells[1].cell, tee);
    EXPECT_EQ(root.cells[2].cell, tee);
    EXPECT_EQ(root.cells[3].cell, MoveXY::make(0, 0, 1, 11));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(root.cells[c].key.load(), cellKey(b, root.cells[c].cell)) << c;
        // A fresh record starts with a visit total of 4 although no playout has run; the root's
        // own playout counter starts at 0.
        EXPECT_EQ(root.cells[c].visitTotal.load(), 4.0f) << c;
    }
    EXPECT_EQ(root.playouts.load(), 0u);
    EXPECT_EQ(root.stop.load(), 0);
}

// With 5 shots left the grid follows the candidates: four quarters for each of two curls make 8
// cells. The curls alternate within a quarter, so quarter m sits at index 2 + 2m for spin 0 and 3
// + 2m for spin 1, after the two candidates.
TEST_F(PlayerCandidates, GridOfBothCurlsLateInTheEnd) {
    RootNode<MoveXY> root;
    const ThinkBoard b = boardWith(5, {{0.1, -0.5}}, {{-0.3, 0.2}});
    const KillerMove codes[] = {code(Kind::FREEZE_OPS1_R), code(Kind::FREEZE_OPS1_L)};
    DSFMT rng;
    dsfmt_init_gen_rand(&rng, 1);
    const DSFMT before = rng;
    const RootChildren made = addRootChildren(&root, b, codes, 2, &rng);
    EXPECT_EQ(made.candidates, 2);
    EXPECT_EQ(made.grid, 8);
    ASSERT_EQ(root.childCount, 10);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(root.cells[2 + 2 * m].cell, MoveXY::wholeSpace(0).part(m)) << m;
        EXPECT_EQ(root.cells[3 + 2 * m].cell, MoveXY::wholeSpace(1).part(m)) << m;
    }
    // Fixes the order of the quarters: part 0 is the upper half of both axes. Its centre is 24576,
    // midway between 16384 and 32768, and its side is 2^14 steps, hence level 14.
    EXPECT_EQ(root.cells[2].cell, MoveXY::make(24576, 24576, 0, 14));
    // Comparing the whole generator state shows that not a single word was drawn, which a
    // comparison of the next outputs would show only indirectly.
    EXPECT_EQ(std::memcmp(&rng, &before, sizeof rng), 0) << "no random word is needed with stones in play";
}

TEST_F(PlayerCandidates, EmptySheetLateTakesOneCurlByARandomBit) {
    // Shot 13 of a level game with three ends to go: no candidate at all.
    ThinkBoard b = boardWith(2, {}, {});
    b.endsLeft = 3;
    KillerMove codes[ROOT_CANDIDATE_CAPACITY] = {};
    // A precondition of the test: if this board ever offered a candidate, the grid would no longer
    // stand alone at index 0.
    ASSERT_EQ(pushKillerRoot(codes, b), 0);

    int seen[2] = {0, 0};
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        DSFMT rng;
        dsfmt_init_gen_rand(&rng, seed);
        // The copy runs ahead of the real generator to foretell the curl from the low bit of the
        // next word. Afterwards both must stand at the same place, so equal following words prove
        // that exactly one was used.
        DSFMT peek = rng;
        const int spin = static_cast<int>(nextWord(peek) & 1);
        RootNode<MoveXY> root;
        const RootChildren made = addRootChildren(&root, b, codes, 0, &rng);
        EXPECT_EQ(made.grid, 4);
        ASSERT_EQ(root.childCount, 4);
        for (int m = 0; m < 4; ++m) EXPECT_EQ(root.cells[m].cell, MoveXY::wholeSpace(spin).part(m)) << seed;
        EXPECT_EQ(nextWord(rng), nextWord(peek)) << "exactly one word drawn";
        ++seen[spin];
    }
    // Sixteen seeds are tried so that both curls turn up; a curl fixed in the code would leave one
    // counter at 0.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// The root holds 128 children. Late in the end 8 places are kept for the grid, so 120 of the 140
// candidates go in; early there is no grid and 128 fit. Without the reserved places a long list
// would crowd out the grid.
TEST_F(PlayerCandidates, NeverMoreThan128Children) {
    const ThinkBoard late = boardWith(3, {{0.1, -0.5}}, {{-0.3, 0.2}});
    const ThinkBoard early = boardWith(12, {{0.1, -0.5}}, {{-0.3, 0.2}});
    KillerMove codes[140];
    for (int i = 0; i < 140; ++i) codes[i] = code(i % 2 ? 41 : 42);
    DSFMT rng;
    dsfmt_init_gen_rand(&rng, 1);
    RootNode<MoveXY> root;
    RootChildren made = addRootChildren(&root, late, codes, 140, &rng);
    EXPECT_EQ(made.candidates, 120);
    EXPECT_EQ(root.childCount, 128);
    // The last grid cell, index 120 + 1 + 2 * 3 = 127, is quarter 3 of spin 1, so the grid was
    // added whole.
    EXPECT_EQ(root.cells[127].cell, MoveXY::wholeSpace(1).part(3));
    // The same root is filled again without being cleared here. That 128 candidates still fit
    // shows that the call starts from an empty list instead of appending.
    made = addRootChildren(&root, early, codes, 140, &rng);
    EXPECT_EQ(made.candidates, 128);
    EXPECT_EQ(root.childCount, 128);
}

TEST_F(PlayerCandidates, ChoiceByTheBestQuarterMean) {
    const ThinkBoard b = boardWith(9, {{0.1, -0.5}}, {{-0.3, 0.2}});
    const KillerMove codes[] = {code(Kind::Tee_Shot_L), code(Kind::Tee_Shot_R), code(Kind::Center_Guard),
                                code(Kind::Center_Tight_Guard)};
    DSFMT rng;
    dsfmt_init_gen_rand(&rng, 1);
    RootNode<MoveXY> root;
    addRootChildren(&root, b, codes, 4, &rng);
    // Fresh records all have mean 0 in quarter 0: the first child wins ties.
    EXPECT_EQ(chooseRootChild(root), 0);

    // The first argument is the quarter, the second the result. Child 1 now has 0.25 in quarter 3
    // and child 3 has 0.25 in quarter 0; the lower index wins the tie.
    root.cells[0].recordResult(1, -0.2);
    root.cells[1].recordResult(3, 0.25);
    root.cells[1].recordResult(2, 0.1);
    root.cells[3].recordResult(0, 0.25);  // the same mean in another child
    root.cells[2].recordResult(2, 0.05);
    EXPECT_EQ(chooseRootChild(root), 1);

    // A quarter whose decayed visits vanished counts as never tried.
    root.cells[1].slot[3].visits.store(0.0f);
    root.cells[3].slot[0].visits.store(0.0f);
    // Child 1 still has the result 0.1 in quarter 2, yet child 2 wins with 0.05. The choice
    // therefore goes by the quarter each child remembers as its best and does not search the other
    // three once that one has lost its visits.
    EXPECT_EQ(chooseRootChild(root), 2);
}

}  // namespace
}  // namespace Pebblon::Brumo
