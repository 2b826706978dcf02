// Candidates of a search node, for whichever colour is to move.
#include "strategy/candidate_list.h"
#include "strategy/killer.h"

namespace Pebblon {

int pushKiller(Brumo::KillerChild* out, const Brumo::ThinkBoard& b) {
    const int s = b.shotsLeft;
    const int mover = b.mover();
    const int opp = b.opponent();

    if (s <= LATE_END_SHOTS_LEFT) {
        // A short fixed list keeps late playouts cheap: take out the nearest
        // opponent stones or draw, whatever the plans say.
        CandidateList<Brumo::KillerChild> list(out, NODE_CANDIDATE_CAPACITY);
        auto push = [&list](int kind) { list.push(KillerMove::make(kind)); };
        if (b.inHouse[opp] >= 1) {
            push(Kind::HITMIDDLE_OPS1_R);
            push(Kind::HITMIDDLE_OPS1_L);
            if (b.inHouse[opp] >= 2) {
                push(Kind::HITMIDDLE_OPS2_R);
                push(Kind::HITMIDDLE_OPS2_L);
            }
            push(Kind::TEE_SHOT_R);
            push(Kind::TEE_SHOT_L);
        } else if (b.count[0] + b.count[1] == 0) {
            push(Kind::TEE_SHOT_R);
            push(Kind::RIGHT_SIDE_SHOT_L);
        } else {
            push(Kind::TEE_SHOT_R);
            push(Kind::TEE_SHOT_L);
            push(Kind::RIGHT_SIDE_SHOT_L);
            push(Kind::LEFT_SIDE_SHOT_R);
        }
        return list.size();
    }

    const int plan = mover == b.ownColour ? b.endPlan : b.opponentPlan;
    return pushPlanCandidates(plan, out, NODE_CANDIDATE_CAPACITY, b);
}

}  // namespace Pebblon
