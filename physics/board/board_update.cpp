// The board's derived data after a throw, and the protection rules.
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

// The marks of a rule that looks at where a stone lies, whoever threw it:
// every stone the rule names is protected from the next shot.
int positionalMarks(ProtectionRule rule, const fPosXYRT<double>& s) {
    switch (rule) {
        case ProtectionRule::EveryGuard: return everyGuardProtects(s.y, s.r) ? FLAG_GUARD_ZONE | FLAG_PROTECTED : 0;
        case ProtectionRule::CentreLine: return onProtectedCentreLine(s.x, s.y) ? FLAG_PROTECTED | FLAG_CENTRE_LINE : 0;
        case ProtectionRule::EveryStone: return FLAG_PROTECTED;
        case ProtectionRule::OpponentGuards: break;
    }
    return 0;
}

// Every flag word anew under a positional rule; no marks once its shots are over.
void markByPosition(ThinkBoard& b) {
    const bool covered = b.shotsLeft > b.freeGuardEndShotsLeft;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.count[c]; ++i)
            b.flags[c][i] = c | (covered ? positionalMarks(b.protection, b.stones[c][i]) : 0);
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
    if (protection != ProtectionRule::OpponentGuards) markByPosition(*this);
    const int next = mover();
    double front = IN_HOUSE_LIMIT;
    for (int c = 0; c < 2; ++c) {
        const int mark = c == next ? FLAG_GUARD_ZONE : FLAG_GUARD_ZONE | FLAG_PROTECTED;
        for (int i = 0; i < count[c]; ++i) {
            const fPosXYRT<double>& s = stones[c][i];
            front = std::min(front, s.y);
            if (protection != ProtectionRule::OpponentGuards) continue;
            int flag = c;
            if (shotsLeft > freeGuardEndShotsLeft && inGuardZone(*this, s)) flag |= mark;
            flags[c][i] = flag;
        }
    }
    frontY = front;
    countEndScore();
}

void updateAfterShot(ThinkBoard& b, int result) {
    const int shotsLeft = b.shotsLeft;  // already counts the shot as thrown
    const int freeGuardEnd = b.freeGuardEndShotsLeft;
    // The five-rock marks follow who threw and who moves next; a positional
    // rule marks every stone anew from where it lies.
    const bool byThrower = b.protection == ProtectionRule::OpponentGuards;
    const int thrower = b.opponent();
    const int next = b.mover();
    if (result == MOVE_RESTED) {
        const int slot = b.lastSlot;
        const fPosXYRT<double>& stone = b.stones[thrower][slot];
        b.flags[thrower][slot] = thrower;
        if (byThrower && shotsLeft >= freeGuardEnd) {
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
        if (byThrower && shotsLeft >= freeGuardEnd) refreshProtection(b, thrower, next, shotsLeft);
    }
    if (!byThrower && result != MOVE_COLLIDED && shotsLeft >= freeGuardEnd) markByPosition(b);
}

}  // namespace Pebblon::Brumo
