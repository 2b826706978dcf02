// Zobrist keys of stone positions. Every key of the player comes from one
// fixed xorshift128 stream, so the keys are the same in every run and are
// computed by the compiler: the position keys are its first 128 outputs, and
// the shot-cell keys of the search (search/move_xy.h) the 80 after them.
#pragma once

#include <array>
#include <cstdint>

namespace Pebblon {

// Marsaglia's xorshift128 step on 64-bit words (shifts 11, 19, 8); returns the
// new w. The same step drives the per-thread xorshift generators.
constexpr uint64_t xorshift128Step(uint64_t state[4]) {
    uint64_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return state[3];
}

// Outputs First .. First + Count - 1 (from 0) of the key stream.
template <int First, int Count>
constexpr std::array<uint64_t, Count> zobristKeys() {
    uint64_t state[4] = {0x0e4a0fe90e4a0fe9ULL, 14, 3584, 917504};
    for (int i = 0; i < First; ++i) xorshift128Step(state);
    std::array<uint64_t, Count> keys{};
    for (int i = 0; i < Count; ++i) keys[i] = xorshift128Step(state);
    return keys;
}

// One key per bit position and bit value of a stone's grid coordinates.
inline constexpr int COORDINATE_KEYS = 32;
inline constexpr auto hash_table_bx = zobristKeys<0 * COORDINATE_KEYS, COORDINATE_KEYS>();  // colour 0, x bits
inline constexpr auto hash_table_by = zobristKeys<1 * COORDINATE_KEYS, COORDINATE_KEYS>();  // colour 0, y bits
inline constexpr auto hash_table_wx = zobristKeys<2 * COORDINATE_KEYS, COORDINATE_KEYS>();  // colour 1, x bits
inline constexpr auto hash_table_wy = zobristKeys<3 * COORDINATE_KEYS, COORDINATE_KEYS>();  // colour 1, y bits
// Where the keys of other records start in the stream.
inline constexpr int POSITION_KEY_COUNT = 4 * COORDINATE_KEYS;

}  // namespace Pebblon
