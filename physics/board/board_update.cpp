// The board's derived data after a throw, and the free-guard-zone rule.
#include <algorithm>
#include <cstring>

#include "physics/board/think_board.h"

namespace Pebblon::Brumo {

namespace {

// Outside the board's house and in front of the tee line.
bool inGuardZone(const ThinkBoard& b, const fPosXYRT<double>& s) {
    return s.r >= b.ice->houseLimit() && s.y < GUARD_ZONE_Y;
}

// The free-guard-zone rule of the first stones of an end: a guard of the
// side not to move is protected from the next shot.
void clearProtection(ThinkBoard& b, int colour) {
    for (int i = 0; i < b.count[colour]; ++i) b.flags[colour][i] &= ~FLAG_PROTECTED;
}

void protectGuards(ThinkBoard& b, int colour) {
    for (int i = 0; i < b.count[colour]; ++i) {
        int& f = b.flags[colour][i];
        f = (f & ~FLAG_PROTECTED) | ((f & FLAG_GUARD_ZONE) ? FLAG_PROTECTED : 0);
    }
}

void refreshProtection(ThinkBoard& b, int thrower, int next, int shotsLeft) {
    const int freeGuardEnd = b.freeGuardEndShotsLeft;
    if (shotsLeft == freeGuardEnd) {
        // The last protected shot is over: the guards it could not remove
        // are those of the side to move next (colour 0's under four
        // protected shots, colour 1's under five).
        clearProtection(b, next);
    } else if (shotsLeft > freeGuardEnd) {
        clearProtection(b, next);
        protectGuards(b, thrower);
    }
}

}  // namespace

void ThinkBoard::deriveFromStones() {
    rehash();
    const int next = mover();
    double front = IN_HOUSE_LIMIT;
    for (int c = 0; c < 2; ++c) {
        const int mark = c == next ? FLAG_GUARD_ZONE : FLAG_GUARD_ZONE | FLAG_PROTECTED;
        for (int i = 0; i < count[c]; ++i) {
            const fPosXYRT<double>& s = stones[c][i];
            int flag = c;
            if (shotsLeft > freeGuardEndShotsLeft && inGuardZone(*this, s)) flag |= mark;
            flags[c][i] = flag;
            front = std::min(front, s.y);
        }
    }
    frontY = front;
    countEndScore();
}

void updateAfterShot(ThinkBoard& b, int result) {
    const int shotsLeft = b.shotsLeft;  // already counts the shot as thrown
    const int freeGuardEnd = b.freeGuardEndShotsLeft;
    const int thrower = b.opponent();
    const int next = b.mover();
    if (result == MOVE_RESTED) {
        const int slot = b.lastSlot;
        const fPosXYRT<double>& stone = b.stones[thrower][slot];
        b.flags[thrower][slot] = thrower;
        if (shotsLeft >= freeGuardEnd) {
            if (shotsLeft > freeGuardEnd && inGuardZone(b, stone)) b.flags[thrower][slot] |= FLAG_GUARD_ZONE;
            refreshProtection(b, thrower, next, shotsLeft);
        }
        // Keys may be stale after a shot that cleared the sheet.
        if (b.count[0] + b.count[1] == 1) std::memset(b.hash, 0, sizeof b.hash);
        hashStone(b.hash, thrower, stone.x, stone.y);
        b.frontY = std::min(b.frontY, stone.y);
        b.countEndScore();
    } else if (result == MOVE_COLLIDED) {
        if (b.count[0] + b.count[1] == 0) {
            b.endScore = 0;
            return;
        }
        b.deriveFromStones();
    } else if (result == MOVE_UNCHANGED) {
        if (shotsLeft >= freeGuardEnd) refreshProtection(b, thrower, next, shotsLeft);
    }
}

}  // namespace Pebblon::Brumo
