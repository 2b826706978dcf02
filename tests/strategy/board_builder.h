// Positions for the strategy tests, built the way the move decision builds
// its root board: cleared record, header ints, stones pushed in order.
#pragma once

#include <initializer_list>

#include "physics/think_board.h"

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
};

inline int moverOf(int shotsLeft) { return 1 - shotsLeft % 2; }
inline int opponentOf(int shotsLeft) { return shotsLeft % 2; }

inline Brumo::ThinkBoard makeBoard(const Position& pos, std::initializer_list<Stone> colour0,
                                   std::initializer_list<Stone> colour1) {
    Brumo::ThinkBoard b;
    b.clear();
    b.shotsLeft = pos.shotsLeft;
    b.endsLeft = pos.endsLeft;
    b.scoreDiff = pos.scoreDiff;
    b.ownColour = pos.ownColour >= 0 ? pos.ownColour : moverOf(pos.shotsLeft);
    b.endPlan = pos.endPlan;
    b.opponentPlan = pos.opponentPlan;
    for (const Stone& s : colour0) b.pushStone(0, s.x, s.y);
    for (const Stone& s : colour1) b.pushStone(1, s.x, s.y);
    return b;
}

// Stones given as the mover's and the opponent's instead of by colour.
inline Brumo::ThinkBoard makeBoardForMover(const Position& pos, std::initializer_list<Stone> own,
                                           std::initializer_list<Stone> opp) {
    return moverOf(pos.shotsLeft) == 0 ? makeBoard(pos, own, opp) : makeBoard(pos, opp, own);
}

inline fPosXYRT<double> point(double x, double y) {
    fPosXYRT<double> p;
    p.set(x, y);
    return p;
}

}  // namespace Pebblon::TestBoards
