/*
 * Expands one 32-bit number into the random state of every worker. A master xorshift state is
 * drawn from twice per worker, first for the xorshift words and then for the dSFMT seed, so equal
 * numbers give equal streams and reordering the draws changes them.
 */
#include "search/random.h"

#include "physics/board/zobrist.h"

namespace Pebblon {

uint64_t nextXorshift(ThreadTools& tools) { return xorshift128Step(tools.xorshift); }

namespace {
// k must lie in 1..63, since shifting a 64-bit value by 64 is undefined.
uint64_t rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }
}  // namespace

void seedThreadTools(ThreadTools (&thread_tools)[WORKER_COUNT], uint32_t c32) {
    ThreadTools client{};  // the master generator, used only for seeding
    uint64_t e, d;
    // A zero input would make e and d both 0, and xorshift never leaves an all-zero state.
    if (c32 == 0) {
        e = 1;
        d = 0x1b137153fd13715aULL;
    } else {
        const uint64_t a = static_cast<uint64_t>(c32) * 0x100000001ULL;
        const uint64_t b = a ^ (a << 11);
        e = a >> 56;
        d = b ^ (b >> 8);
    }
    client.xorshift[0] = e;
    client.xorshift[1] = e << 8;
    client.xorshift[2] = e << 16;
    client.xorshift[3] = d ^ (e << 16) ^ (e >> 3);
    for (int k = 0; k < WORKER_COUNT; ++k) {
        const uint64_t m = 111 + k;
        const uint64_t s = nextXorshift(client) * m;
        uint64_t word0, h;
        if (s == 0) {
            word0 = 0x0123456789abcdefULL;
            h = 1;
        } else {
            word0 = s ^ (s << 32);
            h = word0 >> 56;
        }
        thread_tools[k].xorshift[0] = word0;
        thread_tools[k].xorshift[1] = h;
        thread_tools[k].xorshift[2] = rotl(h, 8);
        thread_tools[k].xorshift[3] = rotl(h, 16);
        const uint32_t seed = static_cast<uint32_t>(nextXorshift(client)) * static_cast<uint32_t>(m);
        dsfmt_init_gen_rand(&thread_tools[k].dsfmt, seed);
    }
}

}  // namespace Pebblon
