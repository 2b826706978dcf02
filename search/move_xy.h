// MoveXY: a shot, or a square cell of shots, of the discrete shot space,
// packed into one 64-bit word.
//
// Each curl direction is a square grid of velocity indices. A word of level L
// denotes the 2^L + 1 by 2^L + 1 grid points whose indices lie within
// +-2^(L-1) of (vxIndex, vyIndex), borders included; level 0 is one shot.
// The whole space of one curl is the level-15 cell centred at (16384, 16384):
// vx from -3.1 to 3.1 and vy from 26.9 to 33.1.
//
//   bits  0-15  vxIndex     bits 32     spin
//   bits 16-31  vyIndex     bits 48-63  level      (bits 33-47 stay 0)
//
// Indices are kept inside 0..65535: encodings and subdivisions clamp each
// field instead of letting it borrow from or carry into its neighbour.
#pragma once

#include <cassert>
#include <cstdint>

#include "physics/sheet.h"
#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"
#include "search/random.h"

namespace Pebblon {

inline constexpr double SHOT_INDEX_STEP = 0.000189208984375;        // m/s per index, 12.4 / 65536
inline constexpr double SHOT_INDEX_PER_SPEED = 5285.1612903225805;  // indices per m/s, 65536 / 12.4
inline constexpr double SHOT_VX_ORIGIN = -3.1;                      // m/s at vxIndex 0
inline constexpr double SHOT_VY_ORIGIN = 26.9;                      // m/s at vyIndex 0
inline constexpr int MAX_SHOT_INDEX = 65535;
inline constexpr int WHOLE_SPACE_LEVEL = 15;
inline constexpr int WHOLE_SPACE_CENTRE = 16384;

struct MoveXY {
    uint64_t word = 0;

    constexpr int vxIndex() const { return static_cast<int>(word & 0xFFFF); }
    constexpr int vyIndex() const { return static_cast<int>((word >> 16) & 0xFFFF); }
    constexpr int spin() const { return static_cast<int>((word >> 32) & 1); }
    constexpr int level() const { return static_cast<int>(word >> 48); }

    // Packs the fields as given; callers pass indices 0..65535, spin 0/1 and
    // level 0..15.
    static constexpr MoveXY make(int vxIndex, int vyIndex, int spin, int level) {
        assert(vxIndex >= 0 && vxIndex <= 0xFFFF && vyIndex >= 0 && vyIndex <= 0xFFFF);
        assert((spin == 0 || spin == 1) && level >= 0 && level <= 15);
        return MoveXY{static_cast<uint64_t>(vxIndex & 0xFFFF) | (static_cast<uint64_t>(vyIndex & 0xFFFF) << 16) |
                      (static_cast<uint64_t>(spin & 1) << 32) | (static_cast<uint64_t>(level & 0xFFFF) << 48)};
    }

    // The whole shot space of one curl direction.
    static constexpr MoveXY wholeSpace(int spin) {
        return make(WHOLE_SPACE_CENTRE, WHOLE_SPACE_CENTRE, spin, WHOLE_SPACE_LEVEL);
    }

    // The centre shot of the cell; the level is ignored.
    fMoveXY<double> decode() const;

    // The cell of a shot with tolerance: the shot's indices (truncated), and
    // the level of the highest set bit of the tolerance wx in index units
    // (0 for a tolerance under one index, at most 15).
    static MoveXY fromRangedShot(const fRMoveXY<double>& shot);

    // The level-0 word of a continuous shot, for shots played without search.
    static MoveXY fromShotIndices(const fMoveXY<double>& shot);

    // The reply values in the server frame: vx and vy rounded to single
    // precision (vy changes sign between the frames) and the spin.
    void replyValues(float* vx, float* vy, int* spin) const;

    // Quarter cell `index` (0: +x +y, 1: +x -y, 2: -x +y, 3: -x -y), one level
    // lower. Quarters share their border rows. A level-0 word is returned
    // unchanged.
    MoveXY part(int index) const;
    static constexpr int PARTS = 4;

    // A random level-0 shot inside the cell, from exactly one raw word of rng.
    // Indices are uniform up to the small modulo bias of 16-bit values.
    template <class R>
    MoveXY genNR(R* rng) const {
        const uint64_t r = nextWord(*rng);
        const int h = (1 << cappedLevel()) >> 1;
        const uint32_t m = 2 * static_cast<uint32_t>(h) + 1;
        const int dx = static_cast<int>((r & 0xFFFF) % m);
        const int dy = static_cast<int>(((r >> 16) & 0xFFFF) % m);
        return make(clampIndex(vxIndex() + dx - h), clampIndex(vyIndex() + dy - h), spin(), 0);
    }

    // The level, never beyond the whole space even for a malformed word.
    constexpr int cappedLevel() const { return level() > WHOLE_SPACE_LEVEL ? WHOLE_SPACE_LEVEL : level(); }

    static constexpr int clampIndex(int64_t index) {
        return index < 0 ? 0 : index > MAX_SHOT_INDEX ? MAX_SHOT_INDEX : static_cast<int>(index);
    }

    friend constexpr bool operator==(MoveXY a, MoveXY b) { return a.word == b.word; }
};

static_assert(sizeof(MoveXY) == 8);

// Table key of a cell in a position: the cell's own Zobrist key, XORed on a
// non-empty sheet with the position's finest key and its shotsLeft. Two cells
// differing only in spin differ exactly in bit 0.
// Keys of shot-space cells, after the position keys in the key stream: one
// per bit position and bit value of a cell's indices, and one per level.
inline constexpr int CELL_LEVEL_KEYS = 16;
inline constexpr auto hash_table_vx = zobristKeys<POSITION_KEY_COUNT, COORDINATE_KEYS>();  // vxIndex bits
inline constexpr auto hash_table_vy = zobristKeys<POSITION_KEY_COUNT + COORDINATE_KEYS, COORDINATE_KEYS>();  // vyIndex
inline constexpr auto hash_table_vr =
    zobristKeys<POSITION_KEY_COUNT + 2 * COORDINATE_KEYS, CELL_LEVEL_KEYS>();  // level

uint64_t cellKey(const Brumo::ThinkBoard& board, MoveXY cell);

}  // namespace Pebblon
