#include "search/player_board.h"

#include <algorithm>

#include "physics/sheet.h"
#include "strategy/killer_move.h"

namespace Pebblon::Brumo {

namespace {

// Bound on the counts and the lead taken from the match record: far beyond
// any real game, and far enough from the int limits that the search's sums
// with end scores and ends cannot overflow on a malformed record.
constexpr int64_t RECORD_VALUE_LIMIT = 1000000;

int bounded(int64_t v) { return static_cast<int>(std::clamp(v, -RECORD_VALUE_LIMIT, RECORD_VALUE_LIMIT)); }

}  // namespace

void setUpBoardHeader(const DecisionInput& in, ThinkBoard* b, const GameRules& rules, const Ice* ice) {
    b->clear();
    // The one place where the game's ice meets the board; every copy the
    // search makes keeps it.
    b->ice = ice;
    b->freeGuardEndShotsLeft = rules.freeGuardEndShotsLeft();
    b->protection = rules.protection;
    // An extra end is a last end, whether the server keeps the number of
    // ends (end >= numEnds) or grows it to end + 1: a tie is then broken by
    // this end itself, and the last end's plans and cut-offs apply.
    b->endsLeft = bounded(std::max<int64_t>(0, int64_t{in.numEnds} - 1 - in.end));
    // A shot number outside the end (a malformed SETSTATE) is read as the
    // nearest real one, so the colour to move is always 0 or 1.
    b->shotsLeft = rules.lastShot() - std::clamp(in.shot, rules.firstShot, rules.lastShot());
    // The server keeps side 0's lead; the board keeps the lead of the side
    // throwing first in this end, which is side 1 when side 0 has the hammer.
    b->scoreDiff = bounded(in.hammer0 == 0 ? int64_t{in.scoreBalance} : -int64_t{in.scoreBalance});
    b->ownColour = b->mover();
}

int placeReceivedStones(const DecisionStones& stones, ThinkBoard* b) {
    int placed = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (int k = colour; k < RECEIVED_STONES; k += 2) {
            if (!stones.present[k]) continue;
            const fPosXY<double> p = stones.at[k];
            if (!inPlayArea(p.x, p.y)) continue;
            b->pushStone(colour, p.x, p.y);
            ++placed;
        }
    }
    if (placed == 0) return 0;  // empty sheet: endScore 0, frontY 999, keys 0

    b->deriveFromStones();
    return placed;
}

}  // namespace Pebblon::Brumo
