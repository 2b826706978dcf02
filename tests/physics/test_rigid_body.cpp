// The rigid-body finish: its kicks, stones stopping before or after the first
// step, free sliding against the tables, contacts, removals and void shots.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

#include "physics/classic/path_step.h"
#include "physics/classic/rigid_body.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

using namespace FastSimulator;

// Fills FSStone by position, so reordering that struct's members would silently change what these
// numbers mean. Direction is in radians with 0 pointing to +y, and flagWord carries the colour in
// its low bit: 0 or FLAG_PROTECTED alone is a stone of colour 0.
FSStone stone(double x, double y, double direction, double speed, double w, int flagWord) {
    return {x, y, direction, 0.0, speed, w, 0u, 0u, 0.0, 0.0, flagWord};
}

// A working set: the first `moving` records moving, the rest at rest.
FSBoard workingSet(std::initializer_list<FSStone> records, int moving) {
    FSBoard fs{};
    int n = 0;
    for (const FSStone& r : records) fs.rec[n++] = r;
    // Bit i stands for rec[i], which is why the moving records must come first. With three records
    // and moving = 1, movingSet is 0b001, stillSet is 0b111 & ~0b001 = 0b110 and stillCount is 2.
    fs.movingSet = (1u << moving) - 1;
    fs.movingCount = moving;
    fs.stillSet = ((1u << n) - 1) & ~fs.movingSet;
    fs.stillCount = n - moving;
    return fs;
}

// A simulated stone's position passes through Box2D's single-precision floats, so 0.3 comes back
// as the nearest float and would fail an exact comparison with the double 0.3.
double widened(double v) { return static_cast<double>(static_cast<float>(v)); }

class RigidBody : public ShotTest {
protected:
    ShotDiagnostics diagnostics;
};

TEST(RigidKicks, AreTheDecelerationAndCurlOfOneSingleStep) {
    EXPECT_EQ(rigidKick(FRICTION), 0.12009216040166848);
    EXPECT_EQ(rigidSideKick(FRICTION), 0.008009667099963206);
    // Halving is exact in binary, so these two follow from the values above. They show the half
    // kick that the speeds in the next tests are measured against.
    EXPECT_EQ(rigidKick(FRICTION) * 0.5, 0.06004608020083424);
    EXPECT_EQ(rigidSideKick(FRICTION) * 0.5, 0.004004833549981603);
}

TEST(RigidBodies, CreateBodyMakesTheStoneBody) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = createBody(0.3, -1.2, &world);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_EQ(body->GetPosition().x, 0.3f);
    EXPECT_EQ(body->GetPosition().y, -1.2f);
    EXPECT_TRUE(body->IsEnabled());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsBullet());
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    // Radius and density fix the mass, so all stones weigh the same, which the head-on collision
    // test below relies on.
    EXPECT_EQ(f->GetShape()->m_radius, 0.145f);
    EXPECT_EQ(f->GetDensity(), 10.0f);
    EXPECT_EQ(f->GetFriction(), 12.009216f);
    EXPECT_EQ(f->GetRestitution(), 1.0f);
    // With group index 0 Box2D decides by the bits alone: 3 & 3 is non-zero both ways, so any two
    // stones collide.
    EXPECT_EQ(f->GetFilterData().categoryBits, 3);
    EXPECT_EQ(f->GetFilterData().maskBits, 3);
    EXPECT_EQ(f->GetFilterData().groupIndex, 0);
}

// (At exactly the half kick, single-precision rounding of the velocity may
// leave the side kick behind, so the boundary itself is not tested.)
TEST_F(RigidBody, StoneBelowTheHalfKickStopsBeforeTheFirstStep) {
    // The largest speed, 0.06004, lies just under the half kick of 0.060046, so the opening half
    // kick uses up all of it and the stone keeps its place apart from float rounding.
    for (double speed : {0.06004, 0.03, 0.0}) {
        FSBoard fs = workingSet({stone(0.3, -0.7, 0.4, speed, CURL_RATE, 1), stone(-1.0, 1.0, 0.0, 0.0, 0.0, 0)}, 1);
        ThinkBoard b = makeBoard(10, {{0, 1.7, 1.7}});
        ASSERT_TRUE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics)));
        ASSERT_EQ(b.count[1], 1);
        EXPECT_EQ(b.stones[1][0].x, widened(0.3));
        EXPECT_EQ(b.stones[1][0].y, widened(-0.7));
        ASSERT_EQ(b.count[0], 1);  // the board's old stones were replaced
        EXPECT_EQ(b.stones[0][0].x, -1.0);
        expectConsistent(b);
    }
}

TEST_F(RigidBody, StonesSlidingApartStopNearTheirTableRestingPoints) {
    FSBoard fs = workingSet({stone(-0.4, -1.0, -0.6, 2.0, CURL_RATE, 0), stone(0.4, -1.0, 0.5, 2.5, -CURL_RATE, 1)}, 2);
    // Taken before the simulation, which receives fs through a mutable pointer and may overwrite
    // the records.
    const fPosXY<double> rest0 = restingPointOf(classicTables(), fs.rec[0]);
    const fPosXY<double> rest1 = restingPointOf(classicTables(), fs.rec[1]);
    ThinkBoard b = makeBoard(10, {});
    ASSERT_TRUE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics)));
    ASSERT_EQ(b.count[0], 1);
    ASSERT_EQ(b.count[1], 1);
    // Half kick, then full kicks around each step: within a millimetre or two.
    EXPECT_LT(distanceTo(b, 0, 0, rest0.x, rest0.y), 0.002);
    EXPECT_LT(distanceTo(b, 1, 0, rest1.x, rest1.y), 0.002);
}

TEST_F(RigidBody, StruckRestingStoneMovesOnAndTheStrikerStops) {
    FSBoard fs = workingSet(
        {stone(0.0, -1.0, 0.0, 3.0, 0.0, 1), stone(0.0, -0.6, 0.0, 0.0, 0.0, 0), stone(1.5, -1.5, 0.0, 0.0, 0.0, 0)},
        1);
    ThinkBoard b = makeBoard(10, {});
    ASSERT_TRUE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics)));
    ASSERT_EQ(b.count[0], 2);
    ASSERT_EQ(b.count[1], 1);
    // Slots are ordered by distance from the tee, not by record, so the struck stone has to be
    // searched for. It ends near (0, -0.34), far closer to the tee than the colour 0 stone at
    // (1.5, -1.5).
    const int struck = nearestSlot(b, 0, 0.0, 0.0);
    // Elastic equal masses: the struck stone takes the striker's speed at the
    // contact (about 2.5 m/s after 0.11 m of approach) and slides about 0.26 m.
    EXPECT_NEAR(b.stones[0][struck].y, -0.6 + 0.26, 0.05);
    EXPECT_NEAR(b.stones[0][struck].x, 0.0, 0.01);
    // At contact the striker's centre is one diameter short of the struck stone, at about -0.89.
    // The 0.03 leaves room for a small overlap or creep, but not for a striker that keeps its
    // speed.
    EXPECT_LT(b.stones[1][0].y, -0.6 - STONE_DIAMETER + 0.03);
    // Exact equality works because 1.5 and -1.5 survive the trip through float unchanged, so even
    // a tiny nudge to the bystander would show.
    EXPECT_EQ(distanceTo(b, 0, nearestSlot(b, 0, 1.5, -1.5), 1.5, -1.5), 0.0);
    expectConsistent(b);
}

TEST_F(RigidBody, StoneCrossingTheBackLineIsRemovedOrVoidsTheShotWhenProtected) {
    for (int flag : {0, Brumo::FLAG_PROTECTED}) {
        // At a deceleration of about 12 m/s², 5 m/s carries the stone roughly 1.04 m, from y = 1.0
        // to about 2.04, beyond the back line.
        FSBoard fs = workingSet({stone(0.0, 1.0, 0.0, 5.0, CURL_RATE, flag), stone(-1.0, -1.0, 0.0, 0.0, 0.0, 1)}, 1);
        const ThinkBoard start = makeBoard(10, {{1, 0.5, 0.5}});
        ThinkBoard b = start;
        const bool finished = simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics);
        if (flag) {
            EXPECT_FALSE(finished);
            // The stone at (0.5, 0.5) is not in the working set, so a void shot that wrote
            // anything back would change these bytes.
            EXPECT_TRUE(sameBytes(b, start));
        } else {
            ASSERT_TRUE(finished);
            EXPECT_EQ(b.count[0], 0);
            ASSERT_EQ(b.count[1], 1);
            EXPECT_EQ(b.stones[1][0].x, -1.0);
        }
    }
}

TEST_F(RigidBody, ProtectedRestingStoneKnockedOutVoidsTheShot) {
    FSBoard fs =
        workingSet({stone(0.0, 0.8, 0.0, 5.0, 0.0, 1), stone(0.0, 1.2, 0.0, 0.0, 0.0, Brumo::FLAG_PROTECTED)}, 1);
    const ThinkBoard start = makeBoard(10, {{1, 0.5, 0.5}});
    // Copied before the first run, so the second starts from the same positions and differs only
    // in the protection bit.
    FSBoard unprotected = fs;
    ThinkBoard b = start;
    EXPECT_FALSE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics)));
    EXPECT_TRUE(sameBytes(b, start));

    unprotected.rec[1].flagWord = 0;
    ASSERT_TRUE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&unprotected, &b, FRICTION, diagnostics)));
    EXPECT_EQ(b.count[0], 0);
    // This is the striker, which stops near y = 0.91. The board's old colour 1 stone at (0.5, 0.5)
    // is replaced, otherwise the count would be 2.
    EXPECT_EQ(b.count[1], 1);
}

}  // namespace
}  // namespace Pebblon::Testing
