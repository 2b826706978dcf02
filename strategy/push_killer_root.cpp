// Root candidates: the fixed late-end list, or the program's end plan.
#include "strategy/candidate_list.h"
#include "strategy/killer.h"

namespace Pebblon {
namespace {

using Brumo::ThinkBoard;

// Late in an end on an empty sheet, the side throwing first plays its stone
// where it cannot count when it leads, or when level with more ends than
// this still to go.
constexpr int GIVE_AWAY_WHEN_LEVEL_ENDS_LEFT = 4;

// With the end's last stone nothing answers, so every stone in play is worth
// a look: in a crowded house the shot that scores is often a hit or a raise
// on a stone beyond the opponent's two nearest. Each opponent stone gets a
// raise, and a strong hit from its third stone on (the list already holds
// one on the nearest, and on the second when that is in the house); each own
// stone gets a raise and a strong hit; both curls.
void pushLastStoneShots(CandidateList<KillerMove>& list, const ThinkBoard& b) {
    const int own = b.mover();
    const int opp = b.opponent();
    for (int slot = 0; slot < b.count[opp]; ++slot) {
        if (slot >= 2) {
            list.push(KillerMove::make(Kind::Hit_And_Stay_R, slot));
            list.push(KillerMove::make(Kind::Hit_And_Stay_L, slot));
        }
        list.push(KillerMove::make(Kind::Raise_Shot_OPS_R, slot));
        list.push(KillerMove::make(Kind::Raise_Shot_OPS_L, slot));
    }
    for (int slot = 0; slot < b.count[own]; ++slot)
        for (int kind : {Kind::Raise_Shot_R, Kind::Raise_Shot_L, Kind::Hit_And_Stay_COL_R, Kind::Hit_And_Stay_COL_L})
            list.push(KillerMove::make(kind, slot));
}

// The second half of the end: shots at the opponent's nearest stones, the
// tee draw with the last stone, and the empty-sheet shots played at once.
int pushLateEnd(KillerMove* out, const ThinkBoard& b) {
    const int s = b.shotsLeft;
    const int own = b.mover();
    const int opp = b.opponent();
    const bool emptySheet = b.count[0] + b.count[1] == 0;
    CandidateList<KillerMove> list(out, ROOT_CANDIDATE_CAPACITY);
    auto push = [&list](int kind) { list.push(KillerMove::make(kind)); };
    auto playAtOnce = [&list](int kind) {
        list.push(KillerMove::make(kind, 0, 0, 0, true));
        return list.size();
    };

    if (emptySheet) {
        // scoreDiff is colour 0's lead: each rule fires when the mover leads.
        if (own == 0) {
            if (b.scoreDiff > 0 || (b.scoreDiff == 0 && b.endsLeft > GIVE_AWAY_WHEN_LEVEL_ENDS_LEFT))
                return playAtOnce(s == 1 ? Kind::SHORT_TEE_SHOT_R : Kind::PASS);
        } else {
            if (b.scoreDiff < 0) return playAtOnce(Kind::RIGHT_SIDE_SHOT_R);
            if (b.endsLeft == 0 && s == 0) return playAtOnce(Kind::TEE_SHOT_R);
        }
    }

    if (b.inHouse[opp] == 0) {
        if (s > 0) return 0;
        push(Kind::TEE_SHOT_R);
        if (!emptySheet) push(Kind::TEE_SHOT_L);
        return list.size();
    }

    for (int kind : {Kind::FREEZE_OPS1_R, Kind::FREEZE_OPS1_L, Kind::HITWEAK_OPS1_R, Kind::HITWEAK_OPS1_L,
                     Kind::HITMIDDLE_OPS1_R, Kind::HITMIDDLE_OPS1_L, Kind::HITSTRONG_OPS1_R, Kind::HITSTRONG_OPS1_L})
        push(kind);
    if (b.inHouse[opp] >= 2)
        for (int kind :
             {Kind::FREEZE_OPS2_R, Kind::FREEZE_OPS2_L, Kind::HITWEAK_OPS2_R, Kind::HITWEAK_OPS2_L,
              Kind::HITMIDDLE_OPS2_R, Kind::HITMIDDLE_OPS2_L, Kind::HITSTRONG_OPS2_R, Kind::HITSTRONG_OPS2_L})
            push(kind);
    if (s == 0) {
        push(Kind::TEE_SHOT_R);
        push(Kind::TEE_SHOT_L);
        pushLastStoneShots(list, b);
    }
    return list.size();
}

}  // namespace

int pushKillerRoot(KillerMove* out, const ThinkBoard& board) {
    if (board.shotsLeft <= LATE_END_SHOTS_LEFT) return pushLateEnd(out, board);

    // An unknown plan proposes nothing.
    return pushPlanCandidates(board.endPlan, out, ROOT_CANDIDATE_CAPACITY, board);
}

}  // namespace Pebblon
