// Stones that touch or overlap before the shot: the server leaves stones
// touching, or overlapping by a fraction of a millimetre, and freezes make
// such pairs on purpose. A shot onto a touching pair must leave the stones
// where it leaves a pair a couple of millimetres apart, and stones that
// nothing approaches must not move.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/classic/collision.h"
#include "physics/classic/rigid_body.h"
#include "physics/aim/shot_conversion.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

using namespace FastSimulator;

// A stone on the tee, a second one straight behind it with the given surface
// gap (negative: overlapping), and a third stone out of the way. Colour 1 throws.
constexpr double THIRD_X = -1.2, THIRD_Y = 1.0;  // m
ThinkBoard teePair(double gap) {
    return makeBoard(8, {{0, 0.0, 0.0}, {0, 0.0, STONE_DIAMETER + gap}, {1, THIRD_X, THIRD_Y}});
}

// Stone positions of a board, colour by colour in slot order.
std::vector<fPosXY<double>> positions(const ThinkBoard& b, int c) {
    std::vector<fPosXY<double>> p;
    for (int i = 0; i < b.count[c]; ++i) p.push_back({b.stones[c][i].x, b.stones[c][i].y});
    return p;
}

class TouchingStones : public ShotTest {
protected:
    ShotDiagnostics diagnostics;
};

// The reference is the same pair two millimetres apart, where every stone
// meets the next exactly once. Touching (+0.3 mm) and overlapping (-0.7 mm)
// pairs must give the same stones in play, each within a few centimetres of
// where the reference leaves it, with no hand-over to the rigid-body finish.
TEST_F(TouchingStones, ShotsOnAFrozenPairLeaveWhatASeparatedPairLeaves) {
    constexpr double REFERENCE_GAP = 0.002;  // m
    constexpr double SAME_PLACE = 0.03;      // m
    struct Shot {
        const char* name;
        fMoveXY<double> shot;
        int stonesLeft;  // with the reference gap
    } const shots[] = {
        {"draw that just reaches the tee stone", drawTo(0.0, -0.1, 0), 4},
        {"draw onto the tee stone, other curl", drawTo(0.02, -0.05, 1), 4},
        {"soft tap", drawTo(0.0, 0.6, 0), 4},
        {"takeout through the pair", throughPoint(0.0, 0.0, 4.0, 0), 3},
        {"cut on the tee stone", throughPoint(0.1, -0.05, 1.5, 1), 4},
    };
    for (const Shot& s : shots) {
        ThinkBoard reference = teePair(REFERENCE_GAP);
        ASSERT_EQ(reference.makeMoveExact(s.shot), 2) << s.name;
        ASSERT_EQ(reference.count[0] + reference.count[1], s.stonesLeft) << s.name;
        for (double gap : {0.0003, -0.0007}) {
            ThinkBoard b = teePair(gap);
            ShotState state;
            ASSERT_EQ(b.makeMoveExact(s.shot, state), 2) << s.name << " gap " << gap;
            EXPECT_EQ(state.diagnostics.rigidBodyHandOvers, 0u) << s.name << " gap " << gap;
            expectConsistent(b);
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(b.count[c], reference.count[c]) << s.name << " gap " << gap << " colour " << c;
                const auto got = positions(b, c);
                const auto want = positions(reference, c);
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_LT(std::hypot(got[i].x - want[i].x, got[i].y - want[i].y), SAME_PLACE)
                        << s.name << " gap " << gap << " colour " << c << " slot " << i;
            }
            // The third stone is never touched.
            EXPECT_EQ(distanceTo(b, 1, nearestSlot(b, 1, THIRD_X, THIRD_Y), THIRD_X, THIRD_Y), 0.0)
                << s.name << " gap " << gap;
        }
    }
}

// A pair that overlaps or touches and that nothing strikes stays exactly
// where it was, both in the event loop and in the rigid-body finish.
TEST_F(TouchingStones, APairNothingStrikesDoesNotMove) {
    for (double gap : {0.0003, 0.0, -0.0007, -0.002}) {
        const double backY = STONE_DIAMETER + gap;
        // A draw that stops well short of the pair, beside the third stone.
        ThinkBoard b = makeBoard(8, {{0, 0.5, 0.0}, {0, 0.5, backY}, {1, -1.2, 1.0}});
        ASSERT_EQ(b.makeMoveExact(drawTo(-0.6, -1.0, 0)), 1) << gap;
        EXPECT_EQ(distanceTo(b, 0, nearestSlot(b, 0, 0.5, 0.0), 0.5, 0.0), 0.0) << gap;
        EXPECT_EQ(distanceTo(b, 0, nearestSlot(b, 0, 0.5, backY), 0.5, backY), 0.0) << gap;

        // A hit elsewhere on the sheet: the pair is in the working set at rest.
        ThinkBoard hit = makeBoard(8, {{0, 0.5, 0.0}, {0, 0.5, backY}, {1, -1.2, 1.0}});
        ASSERT_EQ(hit.makeMoveExact(throughPoint(-1.2, 1.0, 3.0, 1)), 2) << gap;
        ASSERT_EQ(hit.count[0], 2) << gap;
        EXPECT_EQ(distanceTo(hit, 0, nearestSlot(hit, 0, 0.5, 0.0), 0.5, 0.0), 0.0) << gap;
        EXPECT_EQ(distanceTo(hit, 0, nearestSlot(hit, 0, 0.5, backY), 0.5, backY), 0.0) << gap;
    }
}

TEST_F(TouchingStones, RigidBodyFinishLeavesARestingOverlappingPairWhereItWas) {
    for (double gap : {0.0003, -0.0007, -0.002}) {
        // A stone slides past far from the pair; the pair is in the engine at rest.
        FSBoard fs{};
        fs.rec[0] = {-1.0, -2.0, 0.0, 0.0, 2.0, CURL_RATE, 0u, 0u, 0.0, 0.0, 1};
        fs.rec[1] = {0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0u, 0u, 0.0, 0.0, 0};
        fs.rec[2] = {0.5, STONE_DIAMETER + gap, 0.0, 0.0, 0.0, 0.0, 0u, 0u, 0.0, 0.0, 0};
        fs.movingSet = 1u;
        fs.movingCount = 1;
        fs.stillSet = 6u;
        fs.stillCount = 2;
        ThinkBoard b = makeBoard(8, {});
        ASSERT_TRUE((simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(&fs, &b, FRICTION, diagnostics))) << gap;
        ASSERT_EQ(b.count[0], 2) << gap;
        for (int k : {1, 2}) {
            const double x = static_cast<float>(fs.rec[k].x), y = static_cast<float>(fs.rec[k].y);
            EXPECT_EQ(distanceTo(b, 0, nearestSlot(b, 0, x, y), x, y), 0.0) << gap << " record " << k;
        }
    }
}

// A draw that comes to rest less than a diameter short of a stone on the
// centre line has touched it on the way: it may not pass through it as if
// the sheet were empty and leave the two overlapping.
TEST_F(TouchingStones, ADrawShortOfAStoneByLessThanADiameterMeetsIt) {
    constexpr double MIN_CENTRE_DISTANCE = STONE_DIAMETER - 0.001;  // m
    const std::vector<std::vector<PlacedStone>> boards = {
        {{0, 0.0, 0.0}},                  // one stone: the one-stone path
        {{0, 0.0, 0.0}, {1, -1.2, 1.0}},  // two: the collision loop
    };
    for (const std::vector<PlacedStone>& stones : boards) {
        for (double shortBy : {0.16, 0.2, 0.25, 0.28}) {
            ThinkBoard b = makeBoard(8, std::span<const PlacedStone>(stones));
            b.makeMoveExact(drawTo(0.0, -shortBy, 0));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < b.count[c]; ++i)
                    for (int d = c; d < 2; ++d)
                        for (int j = d == c ? i + 1 : 0; j < b.count[d]; ++j) {
                            const double apart =
                                std::hypot(b.stones[c][i].x - b.stones[d][j].x, b.stones[c][i].y - b.stones[d][j].y);
                            EXPECT_GE(apart, MIN_CENTRE_DISTANCE)
                                << stones.size() << " stones, draw " << shortBy << " m short";
                        }
        }
    }
}

}  // namespace
}  // namespace Pebblon::Testing
