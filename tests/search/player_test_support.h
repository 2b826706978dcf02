// Shared set-up of the move-decision tests: the start-up tables, and boards
// and match records written in the internal frame.
#pragma once

#include <mutex>

#include "client/text/client_field.h"
#include "client/text/decision_input_reader.h"
#include "eval/eval_tables.h"
#include "tests/physics/classic_ice.h"
#include "physics/sheet.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"
#include "strategy/predicates.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo::PlayerTest {

// The tables start-up builds, built once per test process.
inline void buildTablesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { classicTables(); });
}

// A server position for an internal point (the tee is at server (2.375, 4.88)).
inline void putStone(float stone[16][2], int slot, double x, double y) {
    stone[slot][0] = static_cast<float>(x + SERVER_TEE_X);
    stone[slot][1] = static_cast<float>(SERVER_TEE_Y - y);
}

// A match record at one shot of a ten-end game, with no stone in play and
// no time given.
inline ClientField fieldAt(int shot, int end, int scoreBalance, int hammer0) {
    ClientField f{};
    f.mySide = 0;
    f.timeLeft[0] = f.timeLeft[1] = -1;
    f.numEnds = 10;
    f.end = end;
    f.shot = shot;
    f.scoreBalance = scoreBalance;
    f.hammer[0] = hammer0;
    f.hammer[1] = 1 - hammer0;
    return f;
}

// A board header with stones pushed and the derived data a decision computes.
inline ThinkBoard boardWith(int shotsLeft, std::initializer_list<fPosXY<double>> colour0,
                            std::initializer_list<fPosXY<double>> colour1) {
    ThinkBoard b;
    b.ice = &classicIce();
    b.clear();
    b.shotsLeft = shotsLeft;
    b.ownColour = 1 - shotsLeft % 2;
    b.endsLeft = 5;
    for (const auto& p : colour0) b.pushStone(0, p.x, p.y);
    for (const auto& p : colour1) b.pushStone(1, p.x, p.y);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.count[c]; ++i) b.flags[c][i] = c;
    b.rehash();
    b.countEndScore();
    return b;
}

}  // namespace Pebblon::Brumo::PlayerTest
