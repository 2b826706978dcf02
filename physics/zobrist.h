// Zobrist keys of stone positions and of shot-space cells. They come from a
// fixed xorshift128 start state, so they are the same in every run.
#pragma once

#include <cstdint>

namespace Pebblon {

extern uint64_t hash_table_bx[32];  // colour 0, x bits
extern uint64_t hash_table_by[32];  // colour 0, y bits
extern uint64_t hash_table_wx[32];  // colour 1, x bits
extern uint64_t hash_table_wy[32];  // colour 1, y bits
extern uint64_t hash_table_vx[32];  // shot cells, vxIndex bits
extern uint64_t hash_table_vy[32];  // shot cells, vyIndex bits
extern uint64_t hash_table_vr[16];  // shot cells, level

// Marsaglia's xorshift128 step on 64-bit words (shifts 11, 19, 8); returns the
// new w. The same step drives the per-thread xorshift generators.
inline uint64_t xorshift128Step(uint64_t state[4]) {
    uint64_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return state[3];
}

// Fills the seven tables, in declaration order, from the fixed start state.
void initZobristKeys();

}  // namespace Pebblon
