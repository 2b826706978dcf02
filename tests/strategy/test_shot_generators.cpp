/*
 * Checks that shot generators turn a target stone into the right throw by comparing them with a
 * reference built here. A table pairs generators with an aim point written out by hand and the
 * conversion it should go through; the main test runs both sides for several stones and both spins
 * and compares velocities exactly. The remaining tests pin the geometry where it branches or
 * rounds: stones on the centre line, run-backs and come-around depths. Spin travels inside the
 * shot, so it must be set before a generator or conversion is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/physics/classic_ice.h"
#include "board_builder.h"
#include "physics/aim/shot_conversion.h"
#include "physics/aim/shot_generators.h"
#include "simulator_tables.h"
#include "strategy/draw_targets.h"

namespace Pebblon {
namespace {

using TestBoards::point;
using Target = fPosXYRT<double>;
using Shot = fMoveXY<double>;

enum class Conversion { Draw, PassWithExtraRange, PassAtSpeed };

// Builds the reference throw. The conversions take no separate spin argument, so spin goes into
// the shot first. Draw ignores the parameter; the two passing modes hand it on.
Shot convert(Conversion how, fPosXY<double> p, double parameter, int spin) {
    Shot s{0, 0, spin};
    switch (how) {
        case Conversion::Draw: FastSimulator::FXYtoFMV(p, &s, classicIce()); break;
        case Conversion::PassWithExtraRange: FastSimulator::rotateToPassPointGoF(p, parameter, &s, classicIce()); break;
        case Conversion::PassAtSpeed: FastSimulator::rotateToPassPointF(p, parameter, &s, classicIce()); break;
    }
    return s;
}

// One row: the generator under test, and the point, conversion and parameter that should reproduce
// its result. What the parameter means depends on the conversion, and Draw rows put 0 there
// because convert() drops it.
struct GeneratorCase {
    const char* name;
    std::function<void(const Target&, Shot*)> gen;
    std::function<fPosXY<double>(const Target&)> expectedPoint;
    Conversion conversion;
    double parameter;
};

// The points written out with the tuned constants, independently of the
// geometry helpers.
const GeneratorCase kGenerators[] = {
    {"strong hit", [](const Target& p, Shot* s) { genStrongHit(p, s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x, p.y - 0.01};
     },
     Conversion::PassAtSpeed, 33.0},
    {"middle hit", [](const Target& p, Shot* s) { genMiddleHit(p, s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x, p.y - 0.01};
     },
     Conversion::PassWithExtraRange, 5.0},
    {"weak hit", [](const Target& p, Shot* s) { genWeakHit(p, s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x, p.y - 0.01};
     },
     Conversion::PassWithExtraRange, 0.8},
    {"raise", [](const Target& p, Shot* s) { gen_Raise_Shot(p, s, classicIce()); },
     [](const Target& p) {
         // Contact distance of about 0.29 plus the same 0.01 shift the hits use: a stone at (0.4,
         // 0.3) gives an aim y of about 0.
         return fPosXY<double>{p.x, p.y - 0.28999999165534973 - 0.01};
     },
     Conversion::PassWithExtraRange, 0.9150000214576721},
    {"tick", [](const Target& p, Shot* s) { gen_Tick_Shot(p, s, classicIce()); },
     [](const Target& p) {
         // The offset still has length 0.29 but is turned sideways, away from the centre line. x =
         // 0 falls into the second branch. The literals of the two branches differ in their last
         // digits, and results are compared exactly, so don't merge them.
         return p.x > 0 ? fPosXY<double>{p.x + 0.0511054806186589, p.y - 0.2854614247334284 - 0.01}
                        : fPosXY<double>{p.x - 0.05110548061865898, p.y - 0.28546142473342834 - 0.01};
     },
     Conversion::PassWithExtraRange, 2.440000057220459},
    {"centre freeze", [](const Target& p, Shot* s) { gen_Center_Freeze(p, s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x, p.y - 0.2799999916553497};
     },
     Conversion::Draw, 0},
    {"corner freeze left",
     [](const Target& p, Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::cornerFreezeLeftPoint(p), s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x - 0.20506096064353999, p.y - 0.19506096064354};
     },
     Conversion::Draw, 0},
    {"corner freeze right",
     [](const Target& p, Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::cornerFreezeRightPoint(p), s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{p.x + 0.20506096064353999, p.y - 0.19506096064354};
     },
     Conversion::Draw, 0},
    {"come around 45",
     [](const Target& p, Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(p, 45), s, classicIce()); },
     [](const Target& p) {
         // Depth is a tenth of the argument, so 45 becomes 4.5, measured towards +y from the
         // stone.
         return fPosXY<double>{p.x, p.y + 4.5};
     },
     Conversion::Draw, 0},
    {"split", [](const Target& p, Shot* s) { FastSimulator::FXYtoFMV(DrawTarget::splitPoint(p), s, classicIce()); },
     [](const Target& p) {
         return fPosXY<double>{-p.x, p.y};
     },
     Conversion::Draw, 0},
};

// Positive, negative and zero x are all present, so both tick branches and the mirrored split are
// exercised.
const Target kTargets[] = {point(0.4, 0.3), point(-0.4, 0.3), point(0.0, 0.5), point(1.1, -2.0), point(-0.7, -5.6)};

using ShotGenerators = WithSimulatorTables;

TEST_F(ShotGenerators, EachConvertsItsPointWithTheCallersSpin) {
    for (const GeneratorCase& g : kGenerators) {
        for (const Target& p : kTargets) {
            for (int spin : {0, 1}) {
                const Shot expected = convert(g.conversion, g.expectedPoint(p), g.parameter, spin);
                // Set before the assertion so that a failure there also names the generator, stone
                // and spin.
                SCOPED_TRACE(testing::Message() << g.name << " at (" << p.x << ", " << p.y << ") spin " << spin);
                ASSERT_GT(expected.vy, 25.0);  // a real throw towards the house, not an empty table
                Shot s{0, 0, spin};
                g.gen(p, &s);
                EXPECT_EQ(s.vx, expected.vx);
                EXPECT_EQ(s.vy, expected.vy);
                EXPECT_EQ(s.spin, spin);
            }
        }
    }
}

// A point with x = 0 is its own mirror image, so the split has to equal a plain draw to the stone.
TEST_F(ShotGenerators, SplitOfAStoneOnTheCentreLineDrawsToTheStone) {
    const Target p = point(0.0, 0.7);
    for (int spin : {0, 1}) {
        Shot split{0, 0, spin};
        FastSimulator::FXYtoFMV(DrawTarget::splitPoint(p), &split, classicIce());
        const Shot draw = convert(Conversion::Draw, {0.0, 0.7}, 0, spin);
        EXPECT_EQ(split.vx, draw.vx);
        EXPECT_EQ(split.vy, draw.vy);
    }
}

// Small sideways offsets must not tilt the aim. With gap 0.35 and lateral 0.049, following the
// line between the stones would move x by about 0.04, yet the same point is expected as for
// lateral 0.
TEST_F(ShotGenerators, RunBackStraightBehindAimsFullOnWhateverTheGap) {
    for (double gap : {0.35, 1.0, 3.0}) {
        for (double lateral : {0.0, 0.049, -0.049}) {
            const Target p1 = point(0.2, -0.5);
            const Target p2 = point(0.2 + lateral, -0.5 + gap);
            const fPosXY<double> aim = ShotGeometry::runBackPoint(p1, p2);
            EXPECT_EQ(aim.x, p1.x + 3.4582152323847933e-09) << gap << " " << lateral;
            EXPECT_NEAR(aim.y, p1.y - 0.2899999916553497 - 0.01, 1e-15) << gap << " " << lateral;
            Shot s{0, 0, 1};
            gen_RunBack(p1, p2, &s, classicIce());
            // The reference reuses the computed aim, so this part checks only the conversion and
            // its 33.0 parameter; the point itself is checked above.
            const Shot expected = convert(Conversion::PassAtSpeed, aim, 33.0, 1);
            EXPECT_EQ(s.vx, expected.vx);
            EXPECT_EQ(s.vy, expected.vy);
        }
    }
}

TEST_F(ShotGenerators, RunBackAtAnAngleContactsOnTheFarSideFromTheSecondStone) {
    const Target p1 = point(0.0, 0.0);
    const Target p2 = point(0.5, 1.0);  // up and to +x: contact behind and to -x
    const fPosXY<double> aim = ShotGeometry::runBackPoint(p1, p2);
    const double cx = aim.x - p1.x;
    // Adding 0.01 back undoes the y shift and leaves the pure contact offset, here about (-0.130,
    // -0.259).
    const double cy = aim.y + 0.01 - p1.y;
    // The contact distance used elsewhere is 0.2899999916553497, about 8e-9 short of 0.29, hence
    // the tolerance.
    EXPECT_NEAR(std::hypot(cx, cy), 0.29, 1e-7);
    EXPECT_NEAR(std::atan2(cy, cx), std::atan2(-1.0, -0.5), 1e-6);  // opposite p2
}

// The aim jumps sides at the centre line: x = 0 gives about -0.051, while x = 0.001 already gives
// about +0.052.
TEST_F(ShotGenerators, TickOfAStoneOnTheCentreLinePassesOnItsMinusXSide) {
    const fPosXY<double> aim = ShotGeometry::tickPoint(point(0.0, 0.4));
    EXPECT_EQ(aim.x, -0.05110548061865898);
    EXPECT_EQ(aim.y, 0.4 - 0.28546142473342834 - 0.01);
    EXPECT_GT(ShotGeometry::tickPoint(point(0.001, 0.4)).x, 0.05);
}

TEST_F(ShotGenerators, ComeAroundDepthIsASinglePrecisionProduct) {
    const Target guard = point(0.3, -4.0);
    const fPosXY<double> front = DrawTarget::comeAroundPoint(guard, -3);
    EXPECT_EQ(front.y, -4.0 + -0.30000001192092896);  // float(-3) * 0.1f
    // Guards against computing the depth in double, which would land on -4.3 and miss the expected
    // value by about 1.2e-8.
    EXPECT_NE(front.y, -4.0 - 0.3);
    EXPECT_EQ(DrawTarget::comeAroundPoint(guard, 20).y, -4.0 + 2.0);  // exact in float
    EXPECT_EQ(DrawTarget::comeAroundPoint(guard, 35).y, -4.0 + 3.5);
    for (int spin : {0, 1}) {
        Shot s{0, 0, spin};
        FastSimulator::FXYtoFMV(DrawTarget::comeAroundPoint(guard, -3), &s, classicIce());
        const Shot expected = convert(Conversion::Draw, {0.3, -4.0 + -0.30000001192092896}, 0, spin);
        EXPECT_EQ(s.vx, expected.vx);
        EXPECT_EQ(s.vy, expected.vy);
    }
}

}  // namespace
}  // namespace Pebblon
