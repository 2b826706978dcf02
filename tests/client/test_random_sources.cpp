// The fixed Zobrist keys and the per-worker random sources seeded from the
// clock at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "physics/board/zobrist.h"
#include "search/move_xy.h"
#include "search/random.h"

namespace Pebblon {
namespace {

// Marsaglia's xorshift128 on 64-bit words, written out here independently.
struct Xorshift {
    // The seeds below fill these in order, x being the oldest word and w the newest.
    uint64_t x, y, z, w;
    uint64_t next() {
        // Must be taken from x before the words move down, since the next line overwrites it.
        const uint64_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// The seven tables share one stream, 6 * 32 + 16 = 208 words, so both the order of the tables and
// their sizes decide which key lands where.
TEST(ZobristKeys, AreTheFirst208OutputsOfTheFixedGenerator) {
    // The small words follow from the top byte of the first, 0x0e = 14: 14 << 8 = 3584 and 14 <<
    // 16 = 917504.
    Xorshift g{0x0e4a0fe90e4a0fe9ULL, 14, 3584, 917504};
    const uint64_t first = g.next();
    EXPECT_EQ(hash_table_bx[0], first);
    EXPECT_NE(first, 0u);

    const uint64_t* tables[] = {hash_table_bx.data(), hash_table_by.data(), hash_table_wx.data(), hash_table_wy.data(),
                                hash_table_vx.data(), hash_table_vy.data(), hash_table_vr.data()};
    const int sizes[] = {32, 32, 32, 32, 32, 32, 16};
    bool firstChecked = false;
    for (int t = 0; t < 7; ++t)
        for (int i = 0; i < sizes[t]; ++i) {
            // The first output was already drawn above, so it is reused for table 0, index 0;
            // drawing again would shift every later key by one.
            const uint64_t expected = firstChecked ? g.next() : first;
            firstChecked = true;
            EXPECT_EQ(tables[t][i], expected) << "table " << t << " index " << i;
        }
}

std::vector<ThreadTools> seededWith(uint32_t clock) {
    ThreadTools thread_tools[WORKER_COUNT];
    seedThreadTools(thread_tools, clock);
    return std::vector<ThreadTools>(thread_tools, thread_tools + WORKER_COUNT);
}

// Compares the generators' members one by one, so that any other bytes of the struct, such as
// padding, cannot affect the result.
bool sameState(const ThreadTools& a, const ThreadTools& b) {
    return std::memcmp(a.xorshift, b.xorshift, sizeof a.xorshift) == 0 &&
           std::memcmp(a.dsfmt.status, b.dsfmt.status, sizeof a.dsfmt.status) == 0 && a.dsfmt.idx == b.dsfmt.idx;
}

TEST(ThreadTools, TheSameClockSecondSeedsIdentically) {
    const auto a = seededWith(1700000000u);
    const auto b = seededWith(1700000000u);
    const auto c = seededWith(1700000001u);
    for (int k = 0; k < WORKER_COUNT; ++k) {
        EXPECT_TRUE(sameState(a[k], b[k])) << k;
        EXPECT_FALSE(sameState(a[k], c[k])) << k;
        // With j below k, each pair of workers is compared once: no two may start from the same
        // state.
        for (int j = 0; j < k; ++j) EXPECT_FALSE(sameState(a[k], a[j])) << k << " vs " << j;
    }
}

// The seeding recipe, written out from its description.
void expectSeededFromClock(uint32_t c32) {
    uint64_t e, d;
    // Without this branch a zero clock would make all four master words zero, and the master would
    // then give only zeros.
    if (c32 == 0) {
        e = 1;
        d = 0x1b137153fd13715aULL;
    } else {
        // The clock fills both halves, so e is its top byte. For clock 1, a is 0x100000001, b is
        // 0x80100000801, e is 0 and d is 0x80901000809.
        const uint64_t a = (uint64_t{c32} << 32) | c32;
        const uint64_t b = a ^ (a << 11);
        e = a >> 56;
        d = b ^ (b >> 8);
    }
    // One master serves all workers in turn, two draws each: first for the xorshift state, then
    // for the dSFMT seed. Changing that order changes every later worker's seeds.
    Xorshift master{e, e << 8, e << 16, d ^ (e << 16) ^ (e >> 3)};
    ThreadTools thread_tools[WORKER_COUNT];
    seedThreadTools(thread_tools, c32);
    for (int k = 0; k < WORKER_COUNT; ++k) {
        const uint64_t m = 111 + k;
        const uint64_t s = master.next() * m;
        // A zero product gets a fixed word instead. For any other s, s ^ (s << 32) cannot be zero,
        // so the state never is.
        const uint64_t word0 = s == 0 ? 0x0123456789abcdefULL : s ^ (s << 32);
        const uint64_t h = s == 0 ? 1 : word0 >> 56;
        // The last two words are h rotated left by 8 and 16 bits. As h is below 256, nothing wraps
        // round.
        const uint64_t expected[4] = {word0, h, (h << 8) | (h >> 56), (h << 16) | (h >> 48)};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(thread_tools[k].xorshift[i], expected[i]) << c32 << " " << k;

        // Both factors are cut to 32 bits, and the product wraps modulo 2^32.
        const uint32_t seed = static_cast<uint32_t>(master.next()) * static_cast<uint32_t>(m);
        DSFMT reference;
        dsfmt_init_gen_rand(&reference, seed);
        EXPECT_EQ(std::memcmp(thread_tools[k].dsfmt.status, reference.status, sizeof reference.status), 0)
            << c32 << " " << k;
    }
}

TEST(ThreadTools, SeedingFollowsTheClockRecipe) {
    // Covers the zero branch, two clocks whose top byte is 0, and one whose top byte is 255.
    for (uint32_t clock : {0u, 1u, 1234567u, 0xFFFFFFFFu}) expectSeededFromClock(clock);
}

TEST(ThreadTools, XorshiftStateIsNeverAllZeroAfterSeeding) {
    std::vector<uint32_t> clocks{0u, 1u, 2u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t c = 1765000000u; c < 1765000000u + 2000u; ++c) clocks.push_back(c);
    ThreadTools thread_tools[WORKER_COUNT];
    for (uint32_t clock : clocks) {
        seedThreadTools(thread_tools, clock);
        for (int k = 0; k < WORKER_COUNT; ++k) {
            const uint64_t* s = thread_tools[k].xorshift;
            // The OR is zero only when all four words are.
            ASSERT_NE(s[0] | s[1] | s[2] | s[3], 0u) << clock << " " << k;
        }
    }
    // A zero state would stay zero forever.
    ThreadTools zero{};
    EXPECT_EQ(nextXorshift(zero), 0u);
    EXPECT_EQ(nextXorshift(zero), 0u);
}

// An index of 8 means the block is used up, so seeding leaves the first draw to generate one. A
// copy regenerated by hand gives the expected words.
TEST(Dsfmt, AFreshGeneratorRegeneratesBeforeItsFirstWord) {
    ThreadTools thread_tools[WORKER_COUNT];
    seedThreadTools(thread_tools, 42u);
    for (int k = 0; k < WORKER_COUNT; ++k) {
        DSFMT& g = thread_tools[k].dsfmt;
        ASSERT_EQ(g.idx, 8);
        DSFMT block = g;
        dsfmt_gen_rand_all(&block);
        const uint64_t* words = &block.status[0].u[0];
        for (int i = 0; i < 8; ++i) EXPECT_EQ(nextWord(g), words[i]) << k << " word " << i;
        // The eighth word only uses up the block; the next one is generated when a ninth is asked
        // for.
        EXPECT_EQ(g.idx, 8);
        dsfmt_gen_rand_all(&block);
        EXPECT_EQ(nextWord(g), words[0]) << k;  // the ninth word starts a new block
        EXPECT_EQ(g.idx, 1);
    }
}

TEST(Dsfmt, EveryWordIsTheBitPatternOfADoubleInOneToTwo) {
    ThreadTools thread_tools[WORKER_COUNT];
    seedThreadTools(thread_tools, 7u);
    for (int k = 0; k < WORKER_COUNT; ++k)
        for (int i = 0; i < 20000; ++i) {
            const uint64_t word = nextWord(thread_tools[k].dsfmt);
            // The top twelve bits are the sign and the exponent: 0x3FF is a positive double with
            // exponent 0, hence a value from 1 up to but not including 2.
            ASSERT_EQ(word >> 52, 0x3FFu) << k << " " << i;
        }
}

}  // namespace
}  // namespace Pebblon
