// The free-guard-zone rule as the search's boards play it, shot after shot,
// under four and five protected stones: a takeout of a protected guard is
// void (every stone stays, the thrown one is gone), moving it is allowed, and
// once the protected shots are over any guard may be removed.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/physics/classic_ice.h"
#include "tests/physics/counted_throw.h"
#include "physics/game_rules.h"
#include "physics/aim/shot_conversion.h"
#include "physics/board/think_board.h"
#include "test_uct_setup.h"

namespace Pebblon::SearchTests {
namespace {

using Brumo::FLAG_PROTECTED;
using Brumo::MOVE_COLLIDED;
using Brumo::MOVE_RESTED;
using Brumo::MOVE_UNCHANGED;
using Brumo::ThinkBoard;

constexpr GameRules FOUR_ROCKS{16, 4};
constexpr GameRules FIVE_ROCKS{16, 5};

// A centre guard, and where a colour leaves its stones in the house.
constexpr Stone GUARD{-0.6, -4.0};
constexpr Stone HOUSE_STONE{0.6, 0.3};

// The board as a decision sets it up at `shot` of an end under `rules`.
ThinkBoard boardAt(const GameRules& rules, int shot, std::initializer_list<Stone> colour0,
                   std::initializer_list<Stone> colour1) {
    ThinkBoard b = makeBoard({.shotsLeft = rules.lastShot() - shot}, colour0, colour1);
    b.freeGuardEndShotsLeft = rules.freeGuardEndShotsLeft();
    b.deriveFromStones();
    return b;
}

using Testing::throwExactly;

fMoveXY<double> takeout(const Stone& s) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    FastSimulator::rotateToPassPointGoF({s.x, s.y}, 8.0, &shot, classicIce());
    return shot;
}

fMoveXY<double> tap(const Stone& s) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    FastSimulator::rotateToPassPointGoF({s.x, s.y}, 1.0, &shot, classicIce());
    return shot;
}

fMoveXY<double> drawTo(const Stone& s) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    FastSimulator::FXYtoFMV({s.x, s.y}, &shot, classicIce());
    return shot;
}

bool sameStones(const ThinkBoard& a, const ThinkBoard& b) {
    return std::memcmp(a.stones, b.stones, sizeof a.stones) == 0 && a.count[0] == b.count[0] &&
           a.count[1] == b.count[1];
}

class FreeGuardZone : public SearchTest {};

TEST_F(FreeGuardZone, ATakeoutAtShotFourIsVoidOnlyUnderFiveRocks) {
    // Colour 0 throws shot 4 at colour 1's centre guard.
    struct Case {
        const char* rules;
        GameRules gameRules;
        bool foul;
    } const cases[] = {{"four rocks", FOUR_ROCKS, false}, {"five rocks", FIVE_ROCKS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const ThinkBoard start = boardAt(c.gameRules, 4, {}, {GUARD});
        ASSERT_EQ(start.mover(), 0);
        ASSERT_EQ((start.flags[1][0] & FLAG_PROTECTED) != 0, c.foul);

        ThinkBoard b = start;
        if (c.foul) {
            EXPECT_EQ(throwExactly(b, takeout(GUARD)), MOVE_UNCHANGED);
            EXPECT_TRUE(sameStones(b, start));
            // Only moved, the protected guard stays in play: no foul.
            ThinkBoard tapped = start;
            ASSERT_EQ(throwExactly(tapped, tap(GUARD)), MOVE_COLLIDED);
            EXPECT_EQ(tapped.count[1], 1);
            EXPECT_EQ(tapped.count[0], 1);
        } else {
            EXPECT_EQ(throwExactly(b, takeout(GUARD)), MOVE_COLLIDED);
            EXPECT_EQ(b.count[1], 0);
        }
    }
}

TEST_F(FreeGuardZone, UnderFiveRocksShotFiveMayRemoveEitherSidesGuard) {
    // Shot 4 goes on under protection (colour 0 draws or misses), then
    // colour 1 takes out a guard at shot 5, its own or colour 0's.
    struct Case {
        const char* name;
        fMoveXY<double> shotFour;
        int shotFourResult;
        int guardColour;
    } const cases[] = {
        {"draw, own guard", drawTo(HOUSE_STONE), MOVE_RESTED, 1},
        {"miss, own guard", OUT_OF_PLAY, MOVE_UNCHANGED, 1},
        {"draw, opponent's guard", drawTo(HOUSE_STONE), MOVE_RESTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThinkBoard b = c.guardColour == 1 ? boardAt(FIVE_ROCKS, 4, {}, {GUARD}) : boardAt(FIVE_ROCKS, 4, {GUARD}, {});
        ASSERT_EQ(throwExactly(b, c.shotFour), c.shotFourResult);
        ASSERT_EQ(b.mover(), 1);
        const ThinkBoard beforeShotFive = b;
        const int inPlayBefore = b.count[0] + b.count[1];

        // Not void: the stones moved, and besides the thrown stone one fewer
        // is in play (the guard; the thrower stops where it struck it).
        EXPECT_EQ(throwExactly(b, takeout(GUARD)), MOVE_COLLIDED);
        EXPECT_FALSE(sameStones(b, beforeShotFive));
        EXPECT_EQ(b.count[0] + b.count[1], inPlayBefore);
    }
}

TEST_F(FreeGuardZone, AGuardThrownAtShotThreeIsProtectedAtShotFourUnderFiveRocks) {
    // Colour 1 puts up the guard with shot 3; colour 0's takeout follows.
    ThinkBoard b = boardAt(FIVE_ROCKS, 3, {HOUSE_STONE}, {});
    ASSERT_EQ(throwExactly(b, drawTo(GUARD)), MOVE_RESTED);
    ASSERT_EQ(b.count[1], 1);
    const ThinkBoard beforeShotFour = b;
    EXPECT_EQ(throwExactly(b, takeout({b.stones[1][0].x, b.stones[1][0].y})), MOVE_UNCHANGED);
    EXPECT_TRUE(sameStones(b, beforeShotFour));
}

}  // namespace
}  // namespace Pebblon::SearchTests
