// The board's derived data after a simulated shot: flags of the free guard
// zone, keys, frontY and the end score.
#include <gtest/gtest.h>

#include <cstring>

#include "search/uct.h"
#include "test_uct_setup.h"

namespace Pebblon::SearchTests {
namespace {

using Brumo::FLAG_GUARD_ZONE;
using Brumo::FLAG_PROTECTED;
using Brumo::ThinkBoard;
using Brumo::updateAfterShot;

constexpr int G = FLAG_GUARD_ZONE;
constexpr int P = FLAG_PROTECTED;

bool keysMatchStones(const ThinkBoard& b) {
    ThinkBoard fresh = b;
    fresh.rehash();
    return std::memcmp(fresh.hash, b.hash, sizeof b.hash) == 0;
}

// The keys must be real for the key checks to mean anything.
class UpdateAfterShot : public SearchTest {};

// As makeMove leaves a shot that touched nothing: the new stone inserted
// with its flag word still unset, lastSlot naming it.
void restWithoutContact(ThinkBoard& b, int colour, double x, double y) {
    b.lastSlot = b.insertStone(colour, x, y, 0x70);
}

TEST_F(UpdateAfterShot, NewGuardOfTheThrowerIsProtectedInTheFreeGuardZone) {
    // Colour 0 has a guard; colour 1's guard was protected for this shot.
    ThinkBoard b = makeBoard({.shotsLeft = 13}, {{0.3, -3.5}}, {{-0.6, -4.0}, {0.1, 0.2}});
    b.flags[0][0] = G;
    b.flags[1][1] = 1 | G | P;  // slot 1: the guard at r 4.04
    restWithoutContact(b, 0, -0.2, -2.8);
    b.shotsLeft = 12;  // colour 0 threw
    updateAfterShot(b, 1);
    // The thrower's guards are protected from the next shot, the other
    // side's are not.
    EXPECT_EQ(b.flags[0][b.lastSlot], G | P);
    EXPECT_EQ(b.flags[0][1 - b.lastSlot], G | P);
    EXPECT_EQ(b.flags[1][1], 1 | G);
    EXPECT_EQ(b.flags[1][0], 1);
    EXPECT_TRUE(keysMatchStones(b));
    EXPECT_EQ(b.frontY, -4.0);
    EXPECT_EQ(b.endScore, -1);
}

TEST_F(UpdateAfterShot, ProtectionEndsWithTheFifthStone) {
    ThinkBoard b = makeBoard({.shotsLeft = 12}, {{0.3, -3.5}}, {{-0.6, -4.0}});
    b.flags[0][0] = G | P;
    b.flags[1][0] = 1 | G;
    restWithoutContact(b, 1, 0.0, 0.5);
    b.shotsLeft = 11;  // colour 1 threw the fourth stone
    updateAfterShot(b, 1);
    EXPECT_EQ(b.flags[0][0], G);
    EXPECT_EQ(b.flags[1][b.lastSlot], 1);  // in the house: no guard mark
    EXPECT_EQ(b.flags[1][1 - b.lastSlot], 1 | G);
    EXPECT_TRUE(keysMatchStones(b));
}

TEST_F(UpdateAfterShot, AMissStillMovesTheProtection) {
    ThinkBoard b = makeBoard({.shotsLeft = 14}, {{0.3, -3.5}}, {{-0.6, -4.0}});
    b.flags[0][0] = G;
    b.flags[1][0] = 1 | G | P;
    const ThinkBoard before = b;
    b.shotsLeft = 13;  // colour 1's stone left play: colour 0 moves next
    updateAfterShot(b, 0);
    EXPECT_EQ(b.flags[0][0], G);
    EXPECT_EQ(b.flags[1][0], 1 | G | P);
    EXPECT_EQ(std::memcmp(b.hash, before.hash, sizeof b.hash), 0);
    // Later in the end a miss changes nothing.
    b.shotsLeft = 9;
    ThinkBoard late = b;
    updateAfterShot(late, 0);
    EXPECT_EQ(std::memcmp(late.flags, b.flags, sizeof b.flags), 0);
    EXPECT_EQ(std::memcmp(late.hash, b.hash, sizeof b.hash), 0);
    EXPECT_EQ(late.endScore, b.endScore);
    EXPECT_EQ(late.frontY, b.frontY);
}

TEST_F(UpdateAfterShot, CollisionRebuildsFlagsKeysAndFront) {
    ThinkBoard b = makeBoard({.shotsLeft = 13}, {{0.3, -3.5}, {0.0, 0.4}}, {{-0.6, -4.0}, {1.0, 1.0}});
    b.flags[0][1] = 0x55;  // whatever the slots held before the rebuild
    b.frontY = -9.0;
    std::memset(b.hash, 0xAB, sizeof b.hash);
    b.shotsLeft = 12;  // colour 0 threw
    updateAfterShot(b, 2);
    for (int i = 0; i < b.count[0]; ++i) EXPECT_EQ(b.flags[0][i], b.stones[0][i].r >= IN_HOUSE_LIMIT ? G | P : 0) << i;
    for (int i = 0; i < b.count[1]; ++i) EXPECT_EQ(b.flags[1][i], b.stones[1][i].r >= IN_HOUSE_LIMIT ? 1 | G : 1) << i;
    EXPECT_TRUE(keysMatchStones(b));
    EXPECT_EQ(b.frontY, -4.0);
    EXPECT_EQ(b.endScore, 1);
    // Past the free guard zone the flags are just colours.
    b.shotsLeft = 10;
    updateAfterShot(b, 2);
    EXPECT_EQ(b.flags[0][1], 0);
    EXPECT_EQ(b.flags[1][1], 1);
}

TEST_F(UpdateAfterShot, ClearedSheetAndAFreshFirstStone) {
    ThinkBoard b = makeBoard({.shotsLeft = 8}, {}, {});
    std::memset(b.hash, 0x3C, sizeof b.hash);  // left stale by a shot that cleared the sheet
    b.endScore = 2;
    b.shotsLeft = 7;
    updateAfterShot(b, 2);
    EXPECT_EQ(b.endScore, 0);
    restWithoutContact(b, 0, 0.4, 0.3);
    b.shotsLeft = 6;
    updateAfterShot(b, 1);
    EXPECT_TRUE(keysMatchStones(b));
    EXPECT_EQ(b.flags[0][0], 0);
    EXPECT_EQ(b.endScore, 1);
    EXPECT_EQ(b.frontY, 0.3);
}

}  // namespace
}  // namespace Pebblon::SearchTests
