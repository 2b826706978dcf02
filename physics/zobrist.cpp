/*
 * Defines the key tables and fills them from one running generator; until initZobristKeys has run,
 * every key is zero.
 */
#include "physics/zobrist.h"

namespace Pebblon {

uint64_t hash_table_bx[32];
uint64_t hash_table_by[32];
uint64_t hash_table_wx[32];
uint64_t hash_table_wy[32];
uint64_t hash_table_vx[32];
uint64_t hash_table_vy[32];
uint64_t hash_table_vr[16];

void initZobristKeys() {
    uint64_t state[4] = {0x0e4a0fe90e4a0fe9ULL, 14, 3584, 917504};
    uint64_t* tables[] = {hash_table_bx, hash_table_by, hash_table_wx, hash_table_wy,
                          hash_table_vx, hash_table_vy, hash_table_vr};
    // Lists the declared array lengths in table order; the fill loop trusts these counts as its
    // bounds.
    const int sizes[] = {32, 32, 32, 32, 32, 32, 16};
    for (int t = 0; t < 7; ++t)
        for (int i = 0; i < sizes[t]; ++i) tables[t][i] = xorshift128Step(state);
}

}  // namespace Pebblon
