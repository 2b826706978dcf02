/*
 * Converts between continuous shots and packed grid words, splits a cell into quarters and derives
 * a cell's table key. Encoding truncates each speed to an index and turns a tolerance into a
 * level; decoding maps the centre indices back to speeds. No state is kept between calls.
 */
#include "search/move_xy.h"

#include <bit>

#include "physics/board/zobrist.h"

namespace Pebblon {

namespace {

// Index of a velocity component, truncated towards zero and kept in 0..65535
// (NaN and out-of-range speeds land on the nearest border).
int speedIndex(double speed, double origin) {
    const double t = (speed - origin) * SHOT_INDEX_PER_SPEED;
    // Negated so that NaN, which fails every ordered comparison, also stops here and never reaches
    // the integer cast.
    if (!(t >= 0.0)) return 0;
    if (t >= MAX_SHOT_INDEX) return MAX_SHOT_INDEX;
    return static_cast<int>(static_cast<int64_t>(t));
}

}  // namespace

fMoveXY<double> MoveXY::decode() const {
    return fMoveXY<double>{vxIndex() * SHOT_INDEX_STEP + SHOT_VX_ORIGIN, vyIndex() * SHOT_INDEX_STEP + SHOT_VY_ORIGIN,
                           spin()};
}

MoveXY MoveXY::fromRangedShot(const fRMoveXY<double>& shot) {
    const double width = shot.wx * SHOT_INDEX_PER_SPEED;
    int level = 0;
    if (width >= 1.0) {
        // A tolerance of 0.1 m/s is 528 whole indices, a 10-bit number, so the level is 9.
        level = width >= 65536.0 ? WHOLE_SPACE_LEVEL : std::bit_width(static_cast<uint32_t>(width)) - 1;
    }
    return make(speedIndex(shot.vx, SHOT_VX_ORIGIN), speedIndex(shot.vy, SHOT_VY_ORIGIN), shot.spin, level);
}

MoveXY MoveXY::fromShotIndices(const fMoveXY<double>& shot) {
    return make(speedIndex(shot.vx, SHOT_VX_ORIGIN), speedIndex(shot.vy, SHOT_VY_ORIGIN), shot.spin, 0);
}

void MoveXY::replyValues(float* vx, float* vy, int* spinOut) const {
    *vx = static_cast<float>(vxIndex() * SHOT_INDEX_STEP + SHOT_VX_ORIGIN);
    *vy = static_cast<float>(-(vyIndex() * SHOT_INDEX_STEP + SHOT_VY_ORIGIN));
    *spinOut = spin();
}

MoveXY MoveXY::part(int index) const {
    const int L = level();
    if (L == 0) return *this;
    // Quarter centres lie a quarter of the side away: for the whole space h is 8192, giving
    // centres at 8192 and 24576. At level 1 h is 0, so all four parts are the centre shot.
    const int h = L >= 2 ? 1 << (cappedLevel() - 2) : 0;
    const int dx = index < 2 ? h : -h;
    const int dy = (index & 1) == 0 ? h : -h;
    return make(clampIndex(vxIndex() + dx), clampIndex(vyIndex() + dy), spin(), L - 1);
}

uint64_t cellKey(const Brumo::ThinkBoard& board, MoveXY cell) {
    const uint32_t vx = static_cast<uint32_t>(cell.vxIndex());
    const uint32_t vy = static_cast<uint32_t>(cell.vyIndex());
    uint64_t key = 0;
    for (int i = 0; i < 16; ++i) {
        // Bit i selects entry 2i or 2i + 1, so zero bits contribute a key too.
        key ^= hash_table_vx[2 * i + ((vx >> i) & 1)];
        key ^= hash_table_vy[2 * i + ((vy >> i) & 1)];
    }
    key ^= hash_table_vr[cell.cappedLevel()];
    key ^= static_cast<uint64_t>(cell.spin());
    // On an empty sheet the cell alone is the key, whatever the shot number.
    if (board.count[0] + board.count[1] != 0)
        key ^= static_cast<uint64_t>(static_cast<int64_t>(board.shotsLeft)) ^ board.hash[0];
    return key;
}

}  // namespace Pebblon
