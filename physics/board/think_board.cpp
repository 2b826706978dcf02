#include "physics/board/think_board.h"

#include <cassert>
#include <cstring>

#include "physics/board/zobrist.h"

namespace Pebblon::Brumo {

namespace {

// 65536 / 9.5: one quantisation step is about 0.145 mm.
constexpr double HASH_SCALE = 6898.526315789473;
// The keys quantise x from the sheet's left side line, as the server's frame
// measures it: the tee lies SERVER_TEE_X (half the sheet's width) from it.
constexpr double HASH_ORIGIN_X = SERVER_TEE_X;  // m
// y is quantised from 4.515 m in front of the tee: the 16 bits of 0.145 mm
// steps span 9.5 m from there, to 4.985 m behind the tee, so the house and
// the 2.5 m in front of it get distinct keys; a stone farther out wraps round
// the window and shares its y bits with a place 9.5 m away.
// The exact value defines every key (and the order of the search's tables),
// so it is kept as it is.
constexpr double HASH_ORIGIN_Y = 4.514999732375145;  // m

// Sorted insertion shared by pushStone and the shot simulation. Returns the
// slot written; moves flag words along only when `flag` is not negative.
int insertSorted(ThinkBoard& b, int c, double x, double y, int flag) {
    assert(c == 0 || c == 1);
    assert(b.ice && "a board is set on its ice before stones are pushed");
    assert(b.count[c] >= 0 && b.count[c] < STONES_PER_COLOUR);
    assert(b.inHouse[c] >= 0 && b.inHouse[c] <= b.count[c]);
    const double r = std::hypot(x, y);
    const double t = std::atan2(y, x);
    int start;
    if (r < b.ice->houseLimit()) {
        start = b.inHouse[c] - 1;
        ++b.inHouse[c];
    } else {
        start = b.count[c] - 1;
    }
    int i = start;
    while (i >= 0 && !(b.stones[c][i].r <= r)) --i;
    const int slot = i + 1;
    for (int k = b.count[c] - 1; k >= slot; --k) {
        b.stones[c][k + 1] = b.stones[c][k];
        if (flag >= 0) b.flags[c][k + 1] = b.flags[c][k];
    }
    b.stones[c][slot] = {x, y, r, t};
    if (flag >= 0) b.flags[c][slot] = flag;
    ++b.count[c];
    return slot;
}

}  // namespace

void ThinkBoard::pushStone(int colour, double x, double y) { insertSorted(*this, colour, x, y, -1); }

int ThinkBoard::insertStone(int colour, double x, double y, int flag) {
    return insertSorted(*this, colour, x, y, flag);
}

void ThinkBoard::countEndScore() {
    if (inHouse[0] == 0) {
        endScore = -inHouse[1];
        return;
    }
    if (inHouse[1] == 0) {
        endScore = inHouse[0];
        return;
    }
    const double r0 = stones[0][0].r;
    const double r1 = stones[1][0].r;
    int n = 0;
    if (r0 > r1) {
        while (n < inHouse[1] && stones[1][n].r < r0) ++n;
        endScore = -n;
    } else if (r1 > r0) {
        while (n < inHouse[0] && stones[0][n].r < r1) ++n;
        endScore = n;
    } else {
        endScore = 0;
    }
}

void ThinkBoard::rehash() {
    std::memset(hash, 0, sizeof hash);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count[c]; ++i) hashStone(hash, c, stones[c][i].x, stones[c][i].y);
}

void ThinkBoard::clear() {
    const Ice* const kept = ice;
    // Every byte, padding too: tests compare boards byte by byte.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    ice = kept;
    lastSlot = -1;
    frontY = 999.0;
    freeGuardEndShotsLeft = STANDARD_RULES.freeGuardEndShotsLeft();
    protection = STANDARD_RULES.protection;
}

void hashStone(uint64_t hash[HASH_LEVELS], int colour, double x, double y) {
    const uint64_t* tx = colour == 0 ? hash_table_bx.data() : hash_table_wx.data();
    const uint64_t* ty = colour == 0 ? hash_table_by.data() : hash_table_wy.data();
    const int64_t qx = static_cast<int64_t>((x + HASH_ORIGIN_X) * HASH_SCALE);
    const int64_t qy = static_cast<int64_t>((y + HASH_ORIGIN_Y) * HASH_SCALE);
    for (int b = 0; b < 16; ++b) {
        const uint64_t key = ty[2 * b + ((qy >> b) & 1)] ^ tx[2 * b + ((qx >> b) & 1)];
        const int top = b < HASH_LEVELS - 1 ? b : HASH_LEVELS - 1;
        for (int k = 0; k <= top; ++k) hash[k] ^= key;
    }
}

}  // namespace Pebblon::Brumo
