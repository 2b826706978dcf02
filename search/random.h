// Per-worker random sources: a dSFMT-521 generator for every selection and
// random shot, a xorshift generator for the playout policy's curl, and the
// state the worker throws its shots with (execution noise, contact rule,
// diagnostics). The search's context holds one ThreadTools per worker.
#pragma once

// Debian's libdSFMT is built with SSE2 and reads the state with aligned
// 16-byte loads; the header declares that alignment only under HAVE_SSE2.
#if defined(__SSE2__) && !defined(HAVE_SSE2)
#define HAVE_SSE2 1
#endif
#include <dSFMT.h>

#include <cstddef>
#include <cstdint>

#include "physics/shot_state.h"
#include "search/workers.h"

namespace Pebblon {

// dSFMT-521 from the Debian library: 4 state words plus the recursion word,
// and idx counting 64-bit output words (8 = all used).
using DSFMT = dsfmt_t;
static_assert(alignof(DSFMT) >= 16, "include search/random.h before any other include of dSFMT.h");

inline constexpr size_t CACHE_LINE_BYTES = 64;

// Whole cache lines: every draw writes the generator's index, and a worker
// must not take a line from under its neighbour in thread_tools.
struct alignas(CACHE_LINE_BYTES) ThreadTools {
    uint64_t xorshift[4];
    DSFMT dsfmt;
    // Seeded from the random device when the worker starts (benches may
    // reseed it, MoveDecision's SearchSettings).
    FastSimulator::ShotState shots;
};
static_assert(sizeof(FastSimulator::ShotState) == 56);
static_assert(sizeof(ThreadTools) == 192);

// The next raw 64-bit output word: the bit pattern of a double in [1, 2).
inline uint64_t nextWord(DSFMT& g) {
    if (g.idx >= DSFMT_N64) {
        dsfmt_gen_rand_all(&g);
        g.idx = 0;
    }
    return (&g.status[0].u[0])[g.idx++];
}

uint64_t nextXorshift(ThreadTools& tools);

// Seeds a master generator from the low 32 bits of the calendar time and
// every worker's xorshift and dSFMT from it. Injectable clock: callers pass
// the time, so two processes started in the same second seed identically.
void seedThreadTools(ThreadTools (&tools)[WORKER_COUNT], uint32_t clockSeconds);

}  // namespace Pebblon
