#include "search/uct.h"

#include <algorithm>
#include <cstring>

#include "eval/eval_tables.h"
#include "physics/aim/shot_conversion.h"
#include "search/division.h"
#include "search/search_params.h"
#include "search/transposition.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

namespace {

constexpr int TOP_HASH_LEVEL = HASH_LEVELS - 1;
constexpr const SearchParams::Playout& PLAYOUT = SEARCH_PARAMS.playout;
// The most one end can change the score: every stone of one side counting.
constexpr int MOST_POINTS_IN_AN_END = MAX_END_SCORE;
// Certain results of the last end, and the values of a position where only
// the hammer's last stone remains. Returns true with *value set when the
// playout can stop here.
bool cutOff(const ThinkBoard& b, const EndRewardTable& dTmpEndReward, int rootThrower, double bias, double* value) {
    const int shotsLeft = b.shotsLeft;
    const int endsLeft = b.endsLeft;
    auto loss = [&](int shotsInEnd) {
        // Colour 0's certain loss is worth what colour 1's biggest score is.
        const double colourOneBest = dTmpEndReward[1][endScoreSlot(-MAX_END_SCORE)];
        *value = rootThrower == 1 ? bias + colourOneBest + PLAYOUT.earlyDecisionBonus * shotsInEnd
                                  : bias - PLAYOUT.earlyDecisionBonus * shotsInEnd - colourOneBest;
        return true;
    };
    auto win = [&](int shotsInEnd) {
        const double colourZeroBest = dTmpEndReward[0][endScoreSlot(MAX_END_SCORE)];
        *value = rootThrower == 0 ? bias + colourZeroBest + PLAYOUT.earlyDecisionBonus * shotsInEnd
                                  : bias - PLAYOUT.earlyDecisionBonus * shotsInEnd - colourZeroBest;
        return true;
    };
    if (endsLeft == 0 && shotsLeft > 0) {
        // (shotsLeft + 1) / 2 and (shotsLeft + 2) / 2 are the throws left to colours 0 and 1.
        if (b.scoreDiff < -(b.count[0] + (shotsLeft + 1) / 2 + MOST_POINTS_IN_AN_END * endsLeft))
            return loss(shotsLeft + 1);
        if (b.scoreDiff > (shotsLeft + 2) / 2 + MOST_POINTS_IN_AN_END * endsLeft + b.count[1])
            return win(shotsLeft + 1);
        return false;
    }
    if (shotsLeft != 0) return false;
    if (endsLeft == 0) {
        if (b.scoreDiff + b.endScore < -MOST_POINTS_IN_AN_END * endsLeft) return loss(1);
        if (b.scoreDiff > MOST_POINTS_IN_AN_END * endsLeft + b.count[1] + 1) return win(1);
    }
    if (b.endScore == 0) {
        // Colour 1 blanks the end when a blank is worth more to it than one point.
        const int blankSlot = endScoreSlot(0);
        const int onePointSlot = endScoreSlot(-1);  // colour 1 scores one
        const bool blank = endsLeft > OPENING_ENDS_LEFT || dTmpEndReward[1][blankSlot] > dTmpEndReward[1][onePointSlot];
        *value = bias + dTmpEndReward[rootThrower][blank ? blankSlot : onePointSlot];
        return true;
    }
    if (b.inHouse[0] == 0) {
        // Colour 1 is assumed to add one more counting stone.
        *value = bias + dTmpEndReward[rootThrower][endScoreSlot(-(b.inHouse[1] + 1))];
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
RecursiveNode* nodeForPosition(const ThinkBoard& b, SearchTables& tables) {
    for (int level = TOP_HASH_LEVEL; level >= 0; --level) {
        const uint64_t key = positionKey(b, level);
        const Lookup<RecursiveNode> found = tables.lookupBoard(key);
        if (found.status == LookupStatus::Found) return found.entry;
        if (found.status == LookupStatus::Claimed) {
            initialiseNode(*found.entry, key, level, b);
            return found.entry;
        }
    }
    return nullptr;
}

fMoveXY<double> policyShot(const ThinkBoard& b, int thrower, ThreadTools& tools) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    if (b.inHouse[thrower] >= 1) {
        // Take out the opponent's shot stone.
        const fPosXYRT<double>& s = b.stones[thrower][0];
        shot.spin = s.x <= 0.0 ? 1 : 0;
        FastSimulator::rotateToPassPointGoF({s.x, s.y - PLAYOUT.policyHitAimOffsetM}, PLAYOUT.policyHitExtraM, &shot,
                                            *b.ice);
    } else {
        shot.spin = static_cast<int>(nextXorshift(tools) & 1);
        FastSimulator::FXYtoFMV({0.0, 0.0}, &shot, *b.ice);
    }
    return shot;
}

fMoveXY<double> toShot(const MoveXY& move) { return move.decode(); }
const fMoveXY<double>& toShot(const fMoveXY<double>& shot) { return shot; }

}  // namespace

double stoneBias(const ThinkBoard& b, int shotsLeft, int treeLevels) {
    const bool colourZeroThrew = shotsLeft % 2 == 1;  // makeMove threw colour 1 - shotsLeft % 2
    const bool biased = treeLevels == ROOT_TREE_LEVELS && colourZeroThrew &&
                        (b.scoreDiff > 0 || (b.scoreDiff == 0 && b.endsLeft > OPENING_ENDS_LEFT));
    if (!biased) return 0.0;
    const double opponentPenalty = PLAYOUT.biasOpponentInHouse * b.inHouse[1] + PLAYOUT.biasOpponentInPlay * b.count[1];
    if (shotsLeft > PLAYOUT.biasLateShotsLeft) return -(opponentPenalty + PLAYOUT.biasOwnInPlay * b.count[0]);
    return PLAYOUT.biasLateOpponentInHouseCredit * b.inHouse[1] - opponentPenalty;
}

template <class Board, class Shot>
double do_uct(Board& board, const Shot& given, int treeLevels, int shotBudget, const Worker& worker) {
    const int rootThrower = board.mover();  // whose view every value takes
    const int thrownAt = board.shotsLeft;
    board.makeMove(toShot(given), worker.tools.shots);
    const double bias = stoneBias(board, thrownAt, treeLevels);
    // makeMove leaves the end's result on the board after its last shot.
    auto scoreEnd = [&] { return worker.endReward(rootThrower, board.endScore) + bias; };
    if (thrownAt == 0) return scoreEnd();

    // shotsLeft falls by one per shot, so the loop ends with the end of the end long
    // before the budget; the budget only bounds a board handed in corrupt.
    for (int budget = shotBudget; budget > 0; --budget) {
        const int shotsLeft = board.shotsLeft;
        const int thrower = board.opponent();
        const int next = board.mover();

        double value;
        if (cutOff(board, worker.search.dTmpEndReward, rootThrower, bias, &value)) return value;

        if (treeLevels > 0) {
            KillerResult r;
            bool haveNode = true;
            if (board.count[0] + board.count[1] == 0) {
                r = dive_try_node<NODE_RESERVED>(board, worker.search.tables.bdTT.entries[shotsLeft], treeLevels - 1,
                                                 NODE_SHOT_BUDGET, worker);
            } else if (RecursiveNode* node = nodeForPosition(board, worker.search.tables)) {
                r = dive_try_node<NODE_MAY_REFINE>(board, *node, treeLevels - 1, NODE_SHOT_BUDGET, worker);
            } else {
                haveNode = false;
            }
            if (haveNode) return next == rootThrower ? bias + r.value : bias - r.value;
        }

        board.makeMove(policyShot(board, thrower, worker.tools), worker.tools.shots);
        if (shotsLeft == 0) return scoreEnd();
    }
    return scoreEnd();
}

template double do_uct<ThinkBoard, MoveXY>(ThinkBoard&, const MoveXY&, int, int, const Worker&);
template double do_uct<ThinkBoard, fMoveXY<double>>(ThinkBoard&, const fMoveXY<double>&, int, int, const Worker&);

}  // namespace Pebblon::Brumo
