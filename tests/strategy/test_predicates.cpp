/*
 * Pins the stone-geometry predicates to tables of small positions: which curls of a draw or hit
 * are blocked, how many guards stand in each lane, and whether one stone can be run back onto
 * another. Each table row is turned into a fresh board or a pair of points, passed to the
 * predicate and compared with a written-out result, so rows share no state and may be reordered.
 * Many rows come in pairs just inside and just outside a zone, which makes a shifted bound show up
 * as one named failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board_builder.h"
#include "strategy/predicates.h"

namespace Pebblon {
namespace {

using TestBoards::makeBoard;
using TestBoards::point;
using TestBoards::Position;
using TestBoards::Stone;

struct GuardCase {
    const char* what;
    std::vector<Stone> stones;  // all of colour 0, then colour 1 for the rest
    std::vector<Stone> others;
    double targetX;
    double targetY;
    // Bit mask of blocked curls: 2 for spin 0, 1 for spin 1, 3 for both, 0 when both are open.
    unsigned expected;
};

// Stones are pushed by fixed colour instead of by side to move, so swapping the two lists of a row
// swaps colours and nothing else.
Brumo::ThinkBoard boardOf(const GuardCase& c) {
    Brumo::ThinkBoard b = makeBoard(Position{}, {}, {});
    for (const Stone& s : c.stones) b.pushStone(0, s.x, s.y);
    for (const Stone& s : c.others) b.pushStone(1, s.x, s.y);
    return b;
}

TEST(GuardPredicates, EmptySheetBlocksNothingAndCountsNoGuards) {
    const Brumo::ThinkBoard b = makeBoard(Position{}, {}, {});
    EXPECT_EQ(IsDrawGuard(b, point(0, 0)), 0u);
    EXPECT_EQ(IsHitGuard(b, point(0.5, -1.0)), 0u);
    EXPECT_EQ(IsLeftGuard(b), 0u);
    EXPECT_EQ(IsRightGuard(b), 0u);
    EXPECT_EQ(IsCenterGuard(b), 0u);
}

// Zones are relative to the target: a stone at (1.0, -1.0) with target (1.0, 0.0) gives 3, just
// like (0, -1.0) with the tee. Bounds are exclusive, so at 20 cm to -x a stone 0.635 m in front
// blocks nothing, 0.634 m gives 3 and 1 m gives 2. The bounds are float literals because the
// double -0.635 is a slightly different number and would miss the exact edge.
TEST(GuardPredicates, DrawGuardZones) {
    const GuardCase cases[] = {
        {"level, 1 m in front: both curls", {{0, -1.0}}, {}, 0, 0, 3},
        {"level, 4 m in front: row 0 of the one-curl table is empty", {{0, -4.0}}, {}, 0, 0, 0},
        {"20 cm to -x, 1 m in front: spin-0 path", {{-0.2, -1.0}}, {}, 0, 0, 2},
        {"20 cm to +x, 1 m in front: spin-1 path", {{0.2, -1.0}}, {}, 0, 0, 1},
        {"both sides", {{-0.2, -1.0}}, {{0.2, -1.0}}, 0, 0, 3},
        {"same two stones, other colour order", {{0.2, -1.0}}, {{-0.2, -1.0}}, 0, 0, 3},
        {"20 cm to -x but inside the two-curl row", {{-0.2, -0.5}}, {}, 0, 0, 3},
        {"stone behind the target", {{0, 0.5}}, {}, 0, 0, 0},
        {"66 cm to -x, far in front still blocks", {{-0.66, -7.0}}, {}, 0, 0, 2},
        {"66.5 cm never blocks a draw", {{-0.665, -7.0}}, {}, 0, 0, 0},
        {"target on a stone is not blocked by it", {{0.3, 0.4}}, {}, 0.3, 0.4, 0},
        {"offset target, stone in its path", {{1.0, -1.0}}, {}, 1.0, 0.0, 3},
        {"exactly on the bound between the zones: both are open", {{-0.2, double(-0.635f)}}, {}, 0, 0, 0},
        {"just inside the two-curl zone", {{-0.2, double(-0.634f)}}, {}, 0, 0, 3},
    };
    for (const GuardCase& c : cases)
        EXPECT_EQ(IsDrawGuard(boardOf(c), point(c.targetX, c.targetY)), c.expected) << c.what;
}

// Unlike for a draw, the blocked curl changes with distance: a stone to -x blocks spin 1 at 10 cm
// and 0.5 m, but spin 0 at 30 cm and 4 m. The sideways reach is shorter too, with 42 cm blocking
// and 42.5 cm not.
TEST(GuardPredicates, HitGuardZones) {
    const GuardCase cases[] = {
        {"10 cm to -x, 0.5 m in front: near stone blocks spin 1", {{-0.1, -0.5}}, {}, 0, 0, 1},
        {"10 cm to +x, 0.5 m in front: spin 0", {{0.1, -0.5}}, {}, 0, 0, 2},
        {"20 cm to -x is judged by row 20: both", {{-0.2, -0.5}}, {}, 0, 0, 3},
        {"level, 2 m in front: both", {{0, -2.0}}, {}, 0, 0, 3},
        {"level, 1 m in front: row 0 leaves room", {{0, -1.0}}, {}, 0, 0, 0},
        {"30 cm to -x, 4 m in front: far stone blocks spin 0", {{-0.3, -4.0}}, {}, 0, 0, 2},
        {"42 cm to -x, 6 m in front", {{-0.42, -6.0}}, {}, 0, 0, 2},
        {"42.5 cm never blocks a hit", {{-0.425, -6.0}}, {}, 0, 0, 0},
        {"the target stone does not block itself", {{0.3, 0.4}}, {}, 0.3, 0.4, 0},
        {"one stone on each side far out", {{-0.3, -4.0}}, {{0.3, -4.0}}, 0, 0, 3},
        {"exactly on an upper bound is outside", {{-0.1, double(-0.435f)}}, {}, 0, 0, 0},
    };
    for (const GuardCase& c : cases)
        EXPECT_EQ(IsHitGuard(boardOf(c), point(c.targetX, c.targetY)), c.expected) << c.what;
}

// Side lanes count only stones in front of the tee line, while the centre lane also counts one
// behind the house: (0.6, 1.9) counts, (1.0, 1.8) does not.
TEST(GuardPredicates, LaneCountsVisitOnlyStonesOutsideTheHouse) {
    struct LaneCase {
        const char* what;
        std::vector<Stone> stones;
        unsigned left, right, centre;
    };
    const LaneCase cases[] = {
        {"left guard", {{-1.0, -3.0}}, 1, 0, 0},
        {"left-lane stone inside the house is not visited", {{-1.0, -1.0}}, 0, 0, 0},
        {"guard and house stone", {{-1.0, -3.0}, {-1.0, -1.0}}, 1, 0, 0},
        {"behind the house in the centre lane", {{0.6, 1.9}}, 0, 0, 1},
        {"right lane but not in front of the tee line", {{1.0, 1.8}}, 0, 0, 0},
        {"right guard", {{1.0, -3.0}}, 0, 1, 0},
        {"centre guard", {{0.0, -4.0}}, 0, 0, 1},
        {"beyond the outer lane limit", {{2.1, -3.0}}, 0, 0, 0},
        {"every lane", {{-1.0, -3.0}, {1.0, -5.0}, {0.2, -6.0}, {-0.3, -4.0}}, 1, 1, 2},
    };
    for (const LaneCase& c : cases) {
        Brumo::ThinkBoard b = makeBoard(Position{}, {}, {});
        // Alternate colours so both colour loops are exercised.
        for (size_t i = 0; i < c.stones.size(); ++i) b.pushStone(int(i % 2), c.stones[i].x, c.stones[i].y);
        // All three lanes are checked for each row, so a stone counted in two lanes fails. Counts
        // add up both colours: in the last row the two centre stones have indices 2 and 3, one of
        // each colour.
        EXPECT_EQ(IsLeftGuard(b), c.left) << c.what;
        EXPECT_EQ(IsRightGuard(b), c.right) << c.what;
        EXPECT_EQ(IsCenterGuard(b), c.centre) << c.what;
    }
}

// The angle runs from the front stone to the back one, with 90 degrees pointing straight away from
// the thrower, so 60 and 117 pass while 45 and 135 fail. Nearly equal x counts as straight even
// for level stones, but a back stone nearer the thrower is still refused.
TEST(RunBackPredicate, LineWithinThirtyFiveDegreesOfDelivery) {
    struct RunBackCase {
        const char* what;
        Stone front, back;
        bool expected;
    };
    const RunBackCase cases[] = {
        {"straight behind", {0.3, -1.0}, {0.3, 0.5}, true},
        {"45 degrees", {0.0, 0.0}, {1.0, 1.0}, false},
        {"back stone nearer the thrower", {0.0, 0.5}, {0.0, -1.0}, false},
        {"back stone nearer, straight", {0.3, 0.0}, {0.3, -0.1}, false},
        {"60 degrees", {0.0, 0.0}, {0.5, 0.8660254}, true},
        {"117 degrees", {0.0, 0.0}, {-0.5, 1.0}, true},
        {"135 degrees", {0.0, 0.0}, {-1.0, 1.0}, false},
        {"level stones 1 m apart", {0.0, 0.0}, {1.0, 0.0}, false},
        {"level stones 4 cm apart count as straight", {0.0, 0.0}, {0.04, 0.0}, true},
    };
    for (const RunBackCase& c : cases)
        EXPECT_EQ(IsRunBack(point(c.front.x, c.front.y), point(c.back.x, c.back.y)), c.expected) << c.what;
}

}  // namespace
}  // namespace Pebblon
