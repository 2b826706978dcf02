/*
 * Checks the packed shot cell `MoveXY` and the key `cellKey` builds from a cell and a board. A
 * cell is a centre on a grid of speed indices plus a spin and a level that sets its size, all held
 * in one 64-bit word. The tests follow a cell through its life: made from a shot, split into
 * quarters by `part`, sampled down to a single point by `genNR`, and turned back into speeds by
 * `decode` or `replyValues`. Many cases sit at the borders of the 16-bit indices, where careless
 * arithmetic would spill into the neighbouring field. Random draws come from generators with fixed
 * seeds, so a failure repeats exactly.
 */
#include "search/move_xy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"
#include "search/random.h"
#include "tests/physics/classic_ice.h"

namespace Pebblon {
namespace {

// Returns the generator by value, so a test can copy it and replay the same words from the copy.
DSFMT seededGenerator(uint32_t seed) {
    DSFMT g;
    dsfmt_init_gen_rand(&g, seed);
    return g;
}

// The layout is vx index in bits 0 to 15, vy index from bit 16, spin at bit 32 and level from bit
// 48. Four different values make a swapped or shifted field show up in the word itself, which a
// round trip through the accessors alone could miss.
TEST(MoveXY, PacksItsFieldsIntoOneWord) {
    const MoveXY m = MoveXY::make(0x1234, 0xBEEF, 1, 11);
    EXPECT_EQ(m.word, 0x000B0001BEEF1234ULL);
    EXPECT_EQ(m.vxIndex(), 0x1234);
    EXPECT_EQ(m.vyIndex(), 0xBEEF);
    EXPECT_EQ(m.spin(), 1);
    EXPECT_EQ(m.level(), 11);
    // The default cell is a real one, the point at index (0, 0) with spin 0, so a zero word cannot
    // double as a marker for "no move".
    EXPECT_EQ(MoveXY{}.word, 0u);
    EXPECT_EQ(MoveXY::wholeSpace(0), MoveXY::make(16384, 16384, 0, 15));
}

// Bit 1 of k picks the vx side and bit 0 the vy side, with a set bit meaning the lower half. The
// offset is 2^(level - 2): from level 15 it is 8192, so 16384 becomes 24576 or 8192.
TEST(MoveXY, QuartersOfTheWholeSpace) {
    const std::pair<int, int> centres[4] = {{24576, 24576}, {24576, 8192}, {8192, 24576}, {8192, 8192}};
    for (int spin = 0; spin < 2; ++spin) {
        for (int k = 0; k < 4; ++k) {
            const MoveXY q = MoveXY::wholeSpace(spin).part(k);
            EXPECT_EQ(q, MoveXY::make(centres[k].first, centres[k].second, spin, 14)) << spin << " " << k;
        }
    }
    // Level 2 quarters sit one index off the centre; level 1 quarters are the
    // centre itself.
    const MoveXY small = MoveXY::make(100, 200, 1, 2);
    EXPECT_EQ(small.part(0), MoveXY::make(101, 201, 1, 1));
    EXPECT_EQ(small.part(3), MoveXY::make(99, 199, 1, 1));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(small.part(k).part(0).level(), 0);
    EXPECT_EQ(MoveXY::make(100, 200, 0, 1).part(2), MoveXY::make(100, 200, 0, 0));
}

TEST(MoveXY, QuartersNeverLeaveTheIndexRange) {
    // A cell hanging over the index border: the fields are clamped, never
    // borrowed from or carried into their neighbours.
    const MoveXY low = MoveXY::make(0, 0, 1, 6);
    // The offset at level 6 is 16, so part 3 would land on -16 in both axes, and part 0 below on
    // 65551.
    EXPECT_EQ(low.part(3), MoveXY::make(0, 0, 1, 5));
    const MoveXY high = MoveXY::make(65535, 65535, 0, 6);
    EXPECT_EQ(high.part(0), MoveXY::make(65535, 65535, 0, 5));
}

// One row of the conversion table: a shot, the tolerance `wx` passed for both axes, and the cell
// expected from them.
struct RangedCase {
    double vx, vy;
    int spin;
    double wx;
    int vxIndex, vyIndex, level;
};

// The level is the whole part of log2 of the tolerance counted in index steps of 12.4 / 65536. A
// tolerance of 0.59375 is about 3138 steps, between 2^11 and 2^12, hence level 11; half of it
// gives level 10.
TEST(MoveXY, FromRangedShot) {
    const RangedCase cases[] = {
        {0.0, 30.0, 1, 0.59375, 16384, 16384, 11},
        {0.0, 30.0, 0, 0.296875, 16384, 16384, 10},
        {-3.1, 26.9, 0, 0.0, 0, 0, 0},
        {0.0, 30.0, 0, 0.0001, 16384, 16384, 0},  // under one index
        {0.0, 30.0, 0, 6.2, 16384, 16384, 15},
        // Tolerances beyond the whole space and negative ones stay in 0..15.
        {0.0, 30.0, 0, 100.0, 16384, 16384, 15},
        {0.0, 30.0, 0, -0.5, 16384, 16384, 0},
        // Speeds beyond the grid land on its border without touching other fields.
        {-5.0, 30.0, 1, 0.0, 0, 16384, 0},
        {20.0, 30.0, 1, 0.0, 65535, 16384, 0},
        {0.0, 10.0, 1, 0.0, 16384, 0, 0},
        {0.0, 50.0, 1, 0.0, 16384, 65535, 0},
    };
    for (const RangedCase& c : cases) {
        const MoveXY m = MoveXY::fromRangedShot(fRMoveXY<double>{c.vx, c.vy, c.spin, c.wx, c.wx});
        EXPECT_EQ(m, MoveXY::make(c.vxIndex, c.vyIndex, c.spin, c.level))
            << c.vx << " " << c.vy << " " << c.wx << " -> " << m.vxIndex() << " " << m.vyIndex() << " " << m.level();
    }
}

TEST(MoveXY, FromShotIndicesTruncatesTowardsTheGrid) {
    EXPECT_EQ(MoveXY::fromShotIndices(fMoveXY<double>{0.0, 30.0, 1}).word,
              (uint64_t{16384} << 16 | 16384) | uint64_t{1} << 32);
    // Truncation, not rounding: just below an index boundary stays below.
    const double justBelow = (100.0 - 1e-6) * SHOT_INDEX_STEP - 3.1;
    // The speed lies at 99.999999 steps above -3.1, so rounding would give 100.
    EXPECT_EQ(MoveXY::fromShotIndices(fMoveXY<double>{justBelow, 27.0, 0}).vxIndex(), 99);
    for (const fMoveXY<double> s : {fMoveXY<double>{-1.234, 31.5, 0}, fMoveXY<double>{2.5, 28.125, 1}}) {
        const MoveXY a = MoveXY::fromShotIndices(s);
        const MoveXY b = MoveXY::fromRangedShot(fRMoveXY<double>{s.vx, s.vy, s.spin, 0.0, 0.0});
        EXPECT_EQ(a, b);
        // The decoded centre lies within one index step below the shot.
        const fMoveXY<double> d = a.decode();
        // Truncation puts the centre at or below the shot on both axes; the 1e-12 only absorbs
        // floating-point error in the decoding.
        EXPECT_LE(d.vx, s.vx + 1e-12);
        EXPECT_GT(d.vx, s.vx - SHOT_INDEX_STEP);
        EXPECT_LE(d.vy, s.vy + 1e-12);
        EXPECT_GT(d.vy, s.vy - SHOT_INDEX_STEP);
        EXPECT_EQ(d.spin, s.spin);
    }
}

TEST(MoveXY, DecodeAndReplyValues) {
    const fMoveXY<double> origin = MoveXY{}.decode();
    EXPECT_EQ(origin.vx, -3.1);
    EXPECT_EQ(origin.vy, 26.9);
    EXPECT_EQ(origin.spin, 0);

    float vx, vy;
    int spin;
    // The reply is in single precision and has the sign of vy reversed, while `decode` keeps vy
    // positive.
    MoveXY{}.replyValues(&vx, &vy, &spin);
    EXPECT_EQ(vx, -3.1f);
    EXPECT_EQ(vy, -26.9f);
    EXPECT_EQ(spin, 0);

    for (int s = 0; s < 2; ++s) {
        MoveXY::wholeSpace(s).replyValues(&vx, &vy, &spin);
        EXPECT_EQ(vx, 0.0f);
        EXPECT_EQ(vy, -30.0f);
        EXPECT_EQ(spin, s);
    }
    // The level does not move the decoded centre.
    const fMoveXY<double> a = MoveXY::make(20000, 3000, 1, 0).decode();
    const fMoveXY<double> b = MoveXY::make(20000, 3000, 1, 9).decode();
    EXPECT_EQ(a.vx, b.vx);
    EXPECT_EQ(a.vy, b.vy);
    EXPECT_NEAR(a.vx, 20000 * 12.4 / 65536 - 3.1, 1e-12);
    EXPECT_NEAR(a.vy, 3000 * 12.4 / 65536 + 26.9, 1e-12);
}

TEST(MoveXY, GenNRDrawsOneWordAndStaysInTheCell) {
    DSFMT g = seededGenerator(12345);
    // Level 0: the centre itself, and exactly one word consumed.
    const MoveXY point = MoveXY::make(777, 888, 1, 0);
    // The twin skips one word by hand. If `genNR` drew none or two at level 0, the two generators
    // would be out of step and their next words would differ.
    DSFMT twin = g;
    EXPECT_EQ(point.genNR(&g), point);
    nextWord(twin);
    EXPECT_EQ(nextWord(g), nextWord(twin));

    // Level 1: all nine points of the 3 x 3 cell appear, nothing outside.
    const MoveXY cell1 = MoveXY::make(500, 600, 0, 1);
    // A level 1 cell reaches one index to each side of its centre. Its quarters all collapse onto
    // that centre, so it is sampling that reaches the eight neighbours.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 2000; ++i) {
        const MoveXY m = cell1.genNR(&g);
        ASSERT_EQ(m.level(), 0);
        ASSERT_EQ(m.spin(), 0);
        ASSERT_LE(std::abs(m.vxIndex() - 500), 1);
        ASSERT_LE(std::abs(m.vyIndex() - 600), 1);
        seen.insert({m.vxIndex(), m.vyIndex()});
    }
    EXPECT_EQ(seen.size(), 9u);

    // Whole space: indices 0..32768 reaching both halves of each axis.
    int minX = 65535, maxX = 0, minY = 65535, maxY = 0;
    // The half width at level 15 is 16384 around centre 16384, which covers just the lower half of
    // the 16-bit range: vx from -3.1 to 3.1 and vy from 26.9 to 33.1.
    for (int i = 0; i < 4000; ++i) {
        const MoveXY m = MoveXY::wholeSpace(1).genNR(&g);
        ASSERT_EQ(m.level(), 0);
        ASSERT_EQ(m.spin(), 1);
        ASSERT_LE(m.vxIndex(), 32768);
        ASSERT_LE(m.vyIndex(), 32768);
        minX = std::min(minX, m.vxIndex());
        maxX = std::max(maxX, m.vxIndex());
        minY = std::min(minY, m.vyIndex());
        maxY = std::max(maxY, m.vyIndex());
    }
    EXPECT_LT(minX, 1000);
    EXPECT_GT(maxX, 31768);
    EXPECT_LT(minY, 1000);
    EXPECT_GT(maxY, 31768);
}

// Fixes the exact mapping from random word to point, so that a seeded run keeps its draws. The low
// 16 bits choose vx and the next 16 choose vy: low bits of 20 give 20 % 17 = 3, then 3 - 8 = -5,
// so vx index 9995.
TEST(MoveXY, GenNRUsesTheLowBitsOfTheWord) {
    DSFMT g = seededGenerator(99);
    DSFMT twin = g;
    const MoveXY cell = MoveXY::make(10000, 20000, 0, 4);  // h = 8, 17 points per axis
    const MoveXY m = cell.genNR(&g);
    const uint64_t r = nextWord(twin);
    EXPECT_EQ(m.vxIndex(), 10000 + static_cast<int>((r & 0xFFFF) % 17) - 8);
    EXPECT_EQ(m.vyIndex(), 20000 + static_cast<int>(((r >> 16) & 0xFFFF) % 17) - 8);
}

TEST(MoveXY, GenNRNearTheBorderKeepsFieldsApart) {
    DSFMT g = seededGenerator(7);
    const MoveXY corner = MoveXY::make(2, 100, 0, 4);
    for (int i = 0; i < 500; ++i) {
        const MoveXY m = corner.genNR(&g);
        // Offsets run from -8 to 8, so vx may come out as low as -6. Wrapped into 16 bits that
        // would read 65530, which this upper bound catches.
        ASSERT_LE(m.vxIndex(), 10);
        ASSERT_GE(m.vyIndex(), 92);
        ASSERT_LE(m.vyIndex(), 108);
        ASSERT_EQ(m.spin(), 0);
    }
}

// Supplies boards that differ only in stones and `shotsLeft`, so that the XOR of two keys isolates
// what each part of the position contributes.
class CellKey : public ::testing::Test {
protected:
    static Brumo::ThinkBoard emptyBoard(int shotsLeft) {
        Brumo::ThinkBoard b;
        b.ice = &classicIce();
        b.clear();
        b.shotsLeft = shotsLeft;
        return b;
    }

    static Brumo::ThinkBoard boardWithStones(int shotsLeft) {
        Brumo::ThinkBoard b = emptyBoard(shotsLeft);
        b.pushStone(0, 0.3, -0.2);
        b.pushStone(1, -1.0, 1.1);
        // The key takes the position from `hash[0]`, so the hash is brought up to date once both
        // stones are down.
        b.rehash();
        return b;
    }
};

// Both spins of a cell share every key bit but the lowest, whatever the board, so clearing bit 0
// gives one common key for the pair.
TEST_F(CellKey, SpinFlipsExactlyBitZero) {
    const MoveXY cells[] = {MoveXY::make(1234, 4321, 0, 7), MoveXY::make(16384, 16384, 0, 15),
                            MoveXY::make(0, 0, 0, 0)};
    for (const Brumo::ThinkBoard& b : {emptyBoard(9), boardWithStones(9), boardWithStones(0)}) {
        for (MoveXY c : cells) {
            const MoveXY flipped = MoveXY::make(c.vxIndex(), c.vyIndex(), 1, c.level());
            EXPECT_EQ(cellKey(b, c) ^ cellKey(b, flipped), 1u);
        }
    }
}

TEST_F(CellKey, PositionEntersOnlyOnAnOccupiedSheet) {
    const MoveXY c = MoveXY::make(30000, 200, 1, 9);
    // With no stones the shots left stay out of the key, so an empty sheet gives the same key at
    // any point of the end.
    for (int s = 1; s < 16; ++s) EXPECT_EQ(cellKey(emptyBoard(s), c), cellKey(emptyBoard(0), c)) << s;

    const Brumo::ThinkBoard b5 = boardWithStones(5);
    ASSERT_NE(b5.hash[0], 0u);
    // The cell's own share cancels in the XOR, leaving what the stones bring in: the position hash
    // combined with the shots left.
    EXPECT_EQ(cellKey(b5, c) ^ cellKey(emptyBoard(5), c), b5.hash[0] ^ 5u);
    // Both boards hold the same stones, so the hash cancels too and 5 ^ 3 = 6 remains.
    EXPECT_EQ(cellKey(b5, c) ^ cellKey(boardWithStones(3), c), uint64_t{5 ^ 3});
    // A negative shotsLeft is sign-extended across the whole word.
    EXPECT_EQ(cellKey(b5, c) ^ cellKey(boardWithStones(-1), c), ~uint64_t{0} ^ 5u);
}

TEST_F(CellKey, EveryFieldChangesTheKey) {
    const Brumo::ThinkBoard b = boardWithStones(7);
    // The alternating bit patterns make the flips below set some bits and clear others.
    const MoveXY base = MoveXY::make(0x5555, 0x2AAA, 0, 8);
    std::set<uint64_t> keys{cellKey(b, base)};
    for (int bit = 0; bit < 16; ++bit) {
        keys.insert(cellKey(b, MoveXY::make(base.vxIndex() ^ (1 << bit), base.vyIndex(), 0, 8)));
        keys.insert(cellKey(b, MoveXY::make(base.vxIndex(), base.vyIndex() ^ (1 << bit), 0, 8)));
        keys.insert(cellKey(b, MoveXY::make(base.vxIndex(), base.vyIndex(), 0, bit)));  // level 8 repeats base
    }
    // The base, 16 flips on each axis and 15 other levels make 48 keys; two cells sharing a key
    // would shrink the set.
    EXPECT_EQ(keys.size(), 1u + 16 + 16 + 15);
}

}  // namespace
}  // namespace Pebblon
