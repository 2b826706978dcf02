// Per-worker random sources: a dSFMT-521 generator for every selection and
// random shot, and a xorshift generator for the playout policy's curl.
// Worker i touches only thread_tools[i] while a search runs.
#pragma once

#include <dSFMT.h>

#include <cstdint>

namespace Pebblon {

inline constexpr int WORKER_COUNT = 8;

// dSFMT-521 from the Debian library: 4 state words plus the recursion word,
// and idx counting 64-bit output words (8 = all used).
using DSFMT = dsfmt_t;

struct ThreadTools {
    uint64_t xorshift[4];
    DSFMT dsfmt;
};

extern ThreadTools thread_tools[WORKER_COUNT];
extern ThreadTools client;  // master generator used only for seeding

// The next raw 64-bit output word: the bit pattern of a double in [1, 2).
inline uint64_t nextWord(DSFMT& g) {
    if (g.idx >= DSFMT_N64) {
        dsfmt_gen_rand_all(&g);
        g.idx = 0;
    }
    return (&g.status[0].u[0])[g.idx++];
}

uint64_t nextXorshift(ThreadTools& tools);

// Seeds the master generator from the low 32 bits of the calendar time and
// every worker's xorshift and dSFMT from it. Injectable clock: callers pass
// the time, so two processes started in the same second seed identically.
void seedThreadTools(uint32_t clockSeconds);

}  // namespace Pebblon
