// Boards and checks shared by the shot-execution, collision and rigid-body
// tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>

#include "tests/physics/classic_ice.h"
#include "physics/aim/shot_conversion.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"

namespace Pebblon::Testing {

using Brumo::ThinkBoard;

struct PlacedStone {
    int colour;
    double x, y;
    int extraFlags = 0;  // guard-zone / protected bits on top of the colour
};

// Tables and keys once per test binary.
class ShotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { classicTables(); }
};

// A board set up the way the move decision does it: stones pushed, each flag
// word its colour plus the given bits, frontY the bound of the stones.
inline ThinkBoard makeBoard(int shotsLeft, std::span<const PlacedStone> stones) {
    ThinkBoard b;
    b.ice = &classicIce();
    b.clear();
    b.shotsLeft = shotsLeft;
    double front = 999.0;
    for (const PlacedStone& s : stones) {
        b.pushStone(s.colour, s.x, s.y);
        front = std::min(front, s.y);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.count[c]; ++i) {
            b.flags[c][i] = c;
            for (const PlacedStone& s : stones)
                if (s.colour == c && s.x == b.stones[c][i].x && s.y == b.stones[c][i].y) b.flags[c][i] |= s.extraFlags;
        }
    if (b.count[0] + b.count[1] > 0) b.frontY = std::min(IN_HOUSE_LIMIT, front);
    b.rehash();
    b.countEndScore();
    return b;
}

inline ThinkBoard makeBoard(int shotsLeft, std::initializer_list<PlacedStone> stones) {
    return makeBoard(shotsLeft, std::span<const PlacedStone>(stones.begin(), stones.size()));
}

// The draw that comes to rest at (x, y).
inline fMoveXY<double> drawTo(double x, double y, int spin) {
    fMoveXY<double> s{0.0, 0.0, spin};
    FastSimulator::FXYtoFMV({x, y}, &s, classicIce());
    return s;
}

// The shot through (x, y) whose straight-line range reaches `extra` beyond it.
inline fMoveXY<double> throughPoint(double x, double y, double extra, int spin) {
    fMoveXY<double> s{0.0, 0.0, spin};
    FastSimulator::rotateToPassPointGoF({x, y}, extra, &s, classicIce());
    return s;
}

inline bool sameBytes(const ThinkBoard& a, const ThinkBoard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The invariants every shot must leave: counts in range, stones in play,
// sorted by r with r and t consistent, in-house stones first.
inline void expectConsistent(const ThinkBoard& b) {
    for (int c = 0; c < 2; ++c) {
        ASSERT_GE(b.count[c], 0);
        ASSERT_LE(b.count[c], 8);
        int inHouse = 0;
        for (int i = 0; i < b.count[c]; ++i) {
            const auto& s = b.stones[c][i];
            EXPECT_TRUE(inPlayArea(s.x, s.y)) << "colour " << c << " slot " << i;
            EXPECT_EQ(s.r, std::hypot(s.x, s.y));
            EXPECT_EQ(s.t, std::atan2(s.y, s.x));
            if (i > 0) { EXPECT_LE(b.stones[c][i - 1].r, s.r); }
            if (s.r < IN_HOUSE_LIMIT) ++inHouse;
        }
        EXPECT_EQ(b.inHouse[c], inHouse);
    }
}

// Index of the stone of colour c nearest to (x, y), or -1.
inline int nearestSlot(const ThinkBoard& b, int c, double x, double y) {
    int best = -1;
    double bestD = 1e300;
    for (int i = 0; i < b.count[c]; ++i) {
        const double d = std::hypot(b.stones[c][i].x - x, b.stones[c][i].y - y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

inline double distanceTo(const ThinkBoard& b, int c, int slot, double x, double y) {
    return std::hypot(b.stones[c][slot].x - x, b.stones[c][slot].y - y);
}

}  // namespace Pebblon::Testing
