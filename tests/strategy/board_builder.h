// Positions for the strategy tests, built the way the move decision builds
// its root board: cleared record on the classic ice, header ints, stones
// pushed in order.
#pragma once

#include <vector>

#include "physics/game_rules.h"
#include "physics/board/think_board.h"
#include "tests/physics/classic_ice.h"

namespace Pebblon::TestBoards {

struct Stone {
    double x;
    double y;
};

struct Position {
    int shotsLeft = 15;
    int endsLeft = 5;
    int scoreDiff = 0;
    int ownColour = -1;  // -1: the mover at this shotsLeft
    int endPlan = 0;
    int opponentPlan = 0;
    GameRules rules = STANDARD_RULES;  // how many first shots of the end are protected
};

inline int moverOf(int shotsLeft) { return 1 - shotsLeft % 2; }
inline int opponentOf(int shotsLeft) { return shotsLeft % 2; }

// The derived data the move decision adds after pushing the stones: flag
// words (colour, and while the free-guard-zone rule still protects, its
// bits), the front bound that lets shots skip collision checks, keys and the
// end score.
inline void finishSetUp(Brumo::ThinkBoard* b) {
    if (b->count[0] + b->count[1] == 0) return;
    // A rule that marks stones by where they lie: the board's own derivation.
    if (b->protection != ProtectionRule::OpponentGuards) {
        b->deriveFromStones();
        return;
    }
    constexpr double GUARD_ZONE_Y = -0.14499999582767487;
    b->frontY = 1.975000038743019;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < b->count[c]; ++i) {
            const fPosXYRT<double>& s = b->stones[c][i];
            b->flags[c][i] = c;
            if (s.y < b->frontY) b->frontY = s.y;
            if (b->shotsLeft > b->freeGuardEndShotsLeft && s.r >= 1.975000038743019 && s.y < GUARD_ZONE_Y)
                b->flags[c][i] |= c == b->ownColour ? 4 : 12;
        }
    }
    b->rehash();
    b->countEndScore();
}

inline Brumo::ThinkBoard makeBoard(const Position& pos, const std::vector<Stone>& colour0,
                                   const std::vector<Stone>& colour1) {
    Brumo::ThinkBoard b;
    b.ice = &classicIce();
    b.clear();
    b.shotsLeft = pos.shotsLeft;
    b.endsLeft = pos.endsLeft;
    b.scoreDiff = pos.scoreDiff;
    b.ownColour = pos.ownColour >= 0 ? pos.ownColour : moverOf(pos.shotsLeft);
    b.endPlan = pos.endPlan;
    b.opponentPlan = pos.opponentPlan;
    b.freeGuardEndShotsLeft = pos.rules.freeGuardEndShotsLeft();
    b.protection = pos.rules.protection;
    for (const Stone& s : colour0) b.pushStone(0, s.x, s.y);
    for (const Stone& s : colour1) b.pushStone(1, s.x, s.y);
    finishSetUp(&b);
    return b;
}

// Stones given as the mover's and the opponent's instead of by colour.
inline Brumo::ThinkBoard makeBoardForMover(const Position& pos, const std::vector<Stone>& own,
                                           const std::vector<Stone>& opp) {
    return moverOf(pos.shotsLeft) == 0 ? makeBoard(pos, own, opp) : makeBoard(pos, opp, own);
}

inline fPosXYRT<double> point(double x, double y) {
    fPosXYRT<double> p;
    p.set(x, y);
    return p;
}

}  // namespace Pebblon::TestBoards
