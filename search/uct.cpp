#include "search/uct.h"

#include <algorithm>
#include <cstring>

#include "eval/eval_tables.h"
#include "physics/shot_conversion.h"
#include "search/division.h"
#include "search/transposition.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

namespace {

constexpr int TOP_HASH_LEVEL = HASH_LEVELS - 1;
// A cut-off prefers deciding the game sooner: every shot still to come adds
// this much to a certain win (and to a certain loss's margin).
constexpr double EARLY_DECISION_BONUS = 0.004;
// Ends left beyond which an end's result is judged by points, not by the
// game's winning chance.
constexpr int OPENING_ENDS = 4;
// The policy's hit runs this far past the target stone.
constexpr double POLICY_HIT_EXTRA_M = 5.0;
// Aim a hair in front of the stone's centre.
constexpr double POLICY_HIT_AIM_OFFSET_M = 0.01;

// R[c][8 + s]: reward of end score s (colour 0's view) for colour c.
double endReward(int colour, int endScore) { return dTmpEndReward[colour][8 + endScore]; }

bool inGuardZone(const fPosXYRT<double>& s) { return s.r >= IN_HOUSE_LIMIT && s.y < GUARD_ZONE_Y; }

// The free-guard-zone rule of the first four stones: a guard of the side not
// to move is protected from the next shot.
void clearProtection(ThinkBoard& b, int colour) {
    for (int i = 0; i < b.count[colour]; ++i) b.flags[colour][i] &= ~FLAG_PROTECTED;
}

void protectGuards(ThinkBoard& b, int colour) {
    for (int i = 0; i < b.count[colour]; ++i) {
        int& f = b.flags[colour][i];
        f = (f & ~FLAG_PROTECTED) | ((f & FLAG_GUARD_ZONE) ? FLAG_PROTECTED : 0);
    }
}

void refreshProtection(ThinkBoard& b, int thrower, int next, int T) {
    if (T == 11) {
        clearProtection(b, 0);
    } else if (T >= 12) {
        clearProtection(b, next);
        protectGuards(b, thrower);
    }
}

// Certain results of the last end, and the values of a position where only
// the hammer's last stone remains. Returns true with *value set when the
// playout can stop here.
bool cutOff(const ThinkBoard& b, int m, double bias, double* value) {
    const int T = b.shotsLeft;
    const int E = b.endsLeft;
    auto loss = [&](int shotsInEnd) {
        *value = m == 1 ? bias + dTmpEndReward[1][0] + EARLY_DECISION_BONUS * shotsInEnd
                        : bias - EARLY_DECISION_BONUS * shotsInEnd - dTmpEndReward[1][0];
        return true;
    };
    auto win = [&](int shotsInEnd) {
        *value = m == 0 ? bias + dTmpEndReward[0][16] + EARLY_DECISION_BONUS * shotsInEnd
                        : bias - EARLY_DECISION_BONUS * shotsInEnd - dTmpEndReward[0][16];
        return true;
    };
    if (E == 0 && T > 0) {
        // (T + 1) / 2 and (T + 2) / 2 are the throws left to colours 0 and 1.
        if (b.scoreDiff < -(b.count[0] + (T + 1) / 2 + 8 * E)) return loss(T + 1);
        if (b.scoreDiff > (T + 2) / 2 + 8 * E + b.count[1]) return win(T + 1);
        return false;
    }
    if (T != 0) return false;
    if (E == 0) {
        if (b.scoreDiff + b.endScore < -8 * E) return loss(1);
        if (b.scoreDiff > 8 * E + b.count[1] + 1) return win(1);
    }
    if (b.endScore == 0) {
        // Colour 1 blanks the end when a blank is worth more to it than one point.
        const bool blank = E > OPENING_ENDS || dTmpEndReward[1][8] > dTmpEndReward[1][7];
        *value = bias + dTmpEndReward[m][blank ? 8 : 7];
        return true;
    }
    if (b.inHouse[0] == 0) {
        // Colour 1 is assumed to add one more counting stone.
        *value = bias + dTmpEndReward[m][7 - b.inHouse[1]];
        return true;
    }
    return false;
}

void initialiseNode(RecursiveNode& node, uint64_t key, int level, const ThinkBoard& b) {
    // A claimed entry is all zero bytes (the resets clear whatever a
    // decision wrote), so its 110 candidates are already cleared.
    node.lock.store(0, std::memory_order_relaxed);
    node.hashLevel = level;
    node.shotsLeft = b.shotsLeft;
    node.childCount = pushKiller(node.children, b);
    node.parent = NO_PARENT;
    node.visitTotal = 0.0;
    publishKey(node, key);
}

// The node of this position, coarsest key first, or null when every level's
// probe run is taken or the table is at its limit.
RecursiveNode* nodeForPosition(const ThinkBoard& b) {
    for (int level = TOP_HASH_LEVEL; level >= 0; --level) {
        const uint64_t key = positionKey(b, level);
        const Lookup<RecursiveNode> found = lookupBoard(key);
        if (found.status == LookupStatus::Found) return found.entry;
        if (found.status == LookupStatus::Claimed) {
            initialiseNode(*found.entry, key, level, b);
            return found.entry;
        }
    }
    return nullptr;
}

fMoveXY<double> policyShot(const ThinkBoard& b, int thrower, ThreadTools* tools) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    if (b.inHouse[thrower] >= 1) {
        // Take out the opponent's shot stone.
        const fPosXYRT<double>& s = b.stones[thrower][0];
        shot.spin = s.x <= 0.0 ? 1 : 0;
        FastSimulator::rotateToPassPointGoF({s.x, s.y - POLICY_HIT_AIM_OFFSET_M}, POLICY_HIT_EXTRA_M, &shot);
    } else {
        shot.spin = static_cast<int>(nextXorshift(*tools) & 1);
        FastSimulator::FXYtoFMV({0.0, 0.0}, &shot);
    }
    return shot;
}

fMoveXY<double> toShot(const MoveXY& move) { return move.decode(); }
const fMoveXY<double>& toShot(const fMoveXY<double>& shot) { return shot; }

}  // namespace

double stoneBias(const ThinkBoard& b, int T, int treeLevels) {
    const bool colourZeroThrew = (T & 1) != 0;
    const bool biased = treeLevels == 3 && colourZeroThrew &&
                        (b.scoreDiff > 0 || (b.scoreDiff == 0 && b.endsLeft > OPENING_ENDS));
    if (!biased) return 0.0;
    if (T > 2) return -(0.13 * b.inHouse[1] + 0.08 * b.count[1] + 0.03 * b.count[0]);
    return 0.03 * b.inHouse[1] - (0.13 * b.inHouse[1] + 0.08 * b.count[1]);
}

void updateAfterShot(ThinkBoard& b, int result) {
    const int T = b.shotsLeft;
    const int thrower = T & 1;
    const int next = 1 - thrower;
    if (result == 1) {
        const int slot = b.lastSlot;
        const fPosXYRT<double>& stone = b.stones[thrower][slot];
        b.flags[thrower][slot] = thrower;
        if (T > 10) {
            if (T >= 12 && inGuardZone(stone)) b.flags[thrower][slot] |= FLAG_GUARD_ZONE;
            refreshProtection(b, thrower, next, T);
        }
        // Keys may be stale after a shot that cleared the sheet.
        if (b.count[0] + b.count[1] == 1) std::memset(b.hash, 0, sizeof b.hash);
        hashStone(b.hash, thrower, stone.x, stone.y);
        b.frontY = std::min(b.frontY, stone.y);
        b.countEndScore();
    } else if (result == 2) {
        if (b.count[0] + b.count[1] == 0) {
            b.endScore = 0;
            return;
        }
        b.rehash();
        double front = IN_HOUSE_LIMIT;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < b.count[c]; ++i) {
                const fPosXYRT<double>& s = b.stones[c][i];
                int flag = c;
                if (T >= 12 && inGuardZone(s)) flag |= c == thrower ? FLAG_GUARD_ZONE | FLAG_PROTECTED : FLAG_GUARD_ZONE;
                b.flags[c][i] = flag;
                front = std::min(front, s.y);
            }
        }
        b.frontY = front;
        b.countEndScore();
    } else if (result == 0) {
        if (T >= 11) refreshProtection(b, thrower, next, T);
    }
}

template <class Board, class Shot>
double do_uct(Board& board, const Shot& given, int treeLevels, int shotBudget, ThreadTools* tools) {
    const int m = 1 - (board.shotsLeft & 1);
    int result = board.makeMove(toShot(given));
    int T = board.shotsLeft;
    const double bias = stoneBias(board, T, treeLevels);
    auto scoreEnd = [&] {
        board.countEndScore();
        return endReward(m, board.endScore) + bias;
    };
    if (T == 0) return scoreEnd();

    // T falls by one per shot, so the loop ends with the end of the end long
    // before the budget; the budget only bounds a board handed in corrupt.
    for (int budget = shotBudget; budget > 0; --budget) {
        board.shotsLeft = --T;
        const int thrower = T & 1;
        const int next = 1 - thrower;
        updateAfterShot(board, result);

        double value;
        if (cutOff(board, m, bias, &value)) return value;

        if (treeLevels > 0) {
            KillerResult r;
            bool haveNode = true;
            if (board.count[0] + board.count[1] == 0) {
                r = dive_try_node<1>(board, bdTT.entries[T], treeLevels - 1, 1023, tools);
            } else if (RecursiveNode* node = nodeForPosition(board)) {
                r = dive_try_node<0>(board, *node, treeLevels - 1, 1023, tools);
            } else {
                haveNode = false;
            }
            if (haveNode) return next == m ? bias + r.value : bias - r.value;
        }

        result = board.makeMove(policyShot(board, thrower, tools));
        T = board.shotsLeft;
        if (T == 0) return scoreEnd();
    }
    return scoreEnd();
}

template double do_uct<ThinkBoard, MoveXY>(ThinkBoard&, const MoveXY&, int, int, ThreadTools*);
template double do_uct<ThinkBoard, fMoveXY<double>>(ThinkBoard&, const fMoveXY<double>&, int, int, ThreadTools*);

}  // namespace Pebblon::Brumo
