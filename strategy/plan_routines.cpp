// The end plans: which named shots each plan proposes, built from a handful
// of shared steps. One implementation serves the root (KillerMove codes) and
// the search nodes (KillerChild records); the mover plays the own side.
#include <cmath>
#include <initializer_list>

#include "strategy/candidate_list.h"
#include "strategy/killer.h"
#include "strategy/predicates.h"
#include "strategy/stone_slots.h"

namespace Pebblon {
namespace {

using Brumo::ThinkBoard;
using Stone = fPosXYRT<double>;

// A stone behind the tee line is worth hitting only this close to the tee (m).
constexpr double HIT_DEPTH_DEFAULT = STONE_RADIUS;
// Preventing a big end also takes out stones behind the tee inside the house.
constexpr double HIT_DEPTH_PREVENT_MULTI = 1.8300000429153442;
// Stones further out than this are not attacked (m, |x|).
constexpr double ATTACK_HALF_WIDTH = IN_HOUSE_LIMIT;
// A stone this close to the tee is worth guarding (m).
constexpr double NEAR_TEE_RADIUS = FOUR_FOOT_RADIUS;
// A centre guard further out than this counts as a high guard (m, y below).
constexpr double HIGH_GUARD_LINE_Y = -5.0;

struct ComeAroundDepth {
    double metres;
    int tenths;
};
constexpr ComeAroundDepth COME_AROUND_DEPTHS[] = {{6.0, 60}, {5.5, 55}, {5.0, 50}, {4.5, 45}, {4.0, 40}};

using Brumo::STONES_PER_COLOUR;

// Stone guards 2.0 m and 3.5 m in front of the stone.
constexpr int STONE_GUARD_NEAR_TENTHS = 20;
constexpr int STONE_GUARD_FAR_TENTHS = 35;

// The two curls of one named shot.
struct KindPair {
    int r;
    int l;
};
constexpr KindPair TEE_SHOT{Kind::Tee_Shot_R, Kind::Tee_Shot_L};
constexpr KindPair HIT_AND_STAY{Kind::Hit_And_Stay_R, Kind::Hit_And_Stay_L};
constexpr KindPair RUN_BACK{Kind::RunBack_R, Kind::RunBack_L};
constexpr KindPair RUN_BACK_COL{Kind::RunBack_COL_R, Kind::RunBack_COL_L};
constexpr KindPair CENTER_FREEZE_OPS{Kind::Center_Freeze_OPS_R, Kind::Center_Freeze_OPS_L};
constexpr KindPair CORNER_FREEZE_OPS{Kind::Corner_Freeze_OPS_R, Kind::Corner_Freeze_OPS_L};
constexpr KindPair RAISE_SHOT_OPS{Kind::Raise_Shot_OPS_R, Kind::Raise_Shot_OPS_L};
constexpr KindPair COME_AROUND{Kind::Come_Around_R, Kind::Come_Around_L};
constexpr KindPair COME_AROUND_OPS{Kind::Come_Around_OPS_R, Kind::Come_Around_OPS_L};
constexpr KindPair STONE_GUARD{Kind::Stone_Guard_R, Kind::Stone_Guard_L};
constexpr KindPair SPLIT_SHOT{Kind::Split_Shot_R, Kind::Split_Shot_L};
constexpr KindPair RAISE_SHOT{Kind::Raise_Shot_R, Kind::Raise_Shot_L};
constexpr KindPair TEE_LINE_SHOT_OPS{Kind::Tee_Line_Shot_OPS_R, Kind::Tee_Line_Shot_OPS_L};

constexpr unsigned MASK_UNKNOWN = ~0u;

template <class Rec>
class PlanSteps {
public:
    PlanSteps(Rec* out, int capacity, const ThinkBoard& board)
        : list_(out, capacity), b_(board), s_(board.shotsLeft), own_(board.mover()), opp_(board.opponent()) {}

    int size() const { return list_.size(); }
    int own() const { return own_; }
    int opp() const { return opp_; }
    const ThinkBoard& board() const { return b_; }

    void push(int kind, int slot = 0, int target = 0, int offsetTenths = 0) {
        list_.push(KillerMove::make(kind, slot, target, offsetTenths));
    }

    // The guard-mask rule: keep the curls whose path is open, _R first.
    void pushPair(KindPair pair, unsigned mask, int slot, int target = 0, int offsetTenths = 0) {
        if (mask == GUARD_NONE || mask == GUARD_BLOCKS_L) push(pair.r, slot, target, offsetTenths);
        if (mask == GUARD_NONE || mask == GUARD_BLOCKS_R) push(pair.l, slot, target, offsetTenths);
    }

    // Whether the opponent's stone in slot j is not to be hit by this shot:
    // under the five-rock rule, while it lasts, every stone outside the
    // house; under a rule that marks stones by where they lie, those marked.
    bool shieldedNow(int j) const {
        if (b_.protection == ProtectionRule::OpponentGuards)
            return s_ > b_.freeGuardEndShotsLeft && j >= b_.inHouse[opp_];
        return (b_.flags[opp_][j] & Brumo::FLAG_PROTECTED) != 0;
    }

    void opponentHits(double depth = HIT_DEPTH_DEFAULT) {
        for (int j = 0; j < b_.count[opp_]; ++j) {
            const Stone& st = b_.stones[opp_][j];
            if (st.y > 0 && st.r > depth) continue;
            if (std::fabs(st.x) > ATTACK_HALF_WIDTH) continue;
            if (shieldedNow(j)) continue;
            pushPair(HIT_AND_STAY, IsHitGuard(b_, st), j);
        }
    }

    void opponentRunBacks(bool houseOnlyWhileProtected = true) {
        for (int i = 0; i < b_.count[opp_]; ++i) {
            const Stone& front = b_.stones[opp_][i];
            if (std::fabs(front.x) > ATTACK_HALF_WIDTH) continue;
            if (houseOnlyWhileProtected && shieldedNow(i)) continue;
            unsigned mask = MASK_UNKNOWN;  // judged once, on the first line found
            for (int j = 0; j < b_.count[opp_]; ++j) {
                if (j == i || !IsRunBack(front, b_.stones[opp_][j])) continue;
                if (mask == MASK_UNKNOWN) mask = IsHitGuard(b_, front);
                pushPair(RUN_BACK, mask, i, j);
            }
        }
    }

    // Drive an own stone onto an opponent's.
    void collisionRunBacks() {
        for (int i = 0; i < b_.count[own_]; ++i) {
            const Stone& front = b_.stones[own_][i];
            if (std::fabs(front.x) > ATTACK_HALF_WIDTH) continue;
            unsigned mask = MASK_UNKNOWN;
            for (int j = 0; j < b_.count[opp_]; ++j) {
                if (!IsRunBack(front, b_.stones[opp_][j])) continue;
                if (mask == MASK_UNKNOWN) mask = IsHitGuard(b_, front);
                pushPair(RUN_BACK_COL, mask, i, j);
            }
        }
    }

    void freezesOnto(int l) {
        const unsigned mask = IsDrawGuard(b_, b_.stones[opp_][l]);
        pushPair(CENTER_FREEZE_OPS, mask, l);
        pushPair(CORNER_FREEZE_OPS, mask, l);
    }

    // Freezes onto opponent stones in the house behind the tee line.
    void opponentFreezes() {
        for (int l = 0; l < b_.inHouse[opp_]; ++l)
            if (b_.stones[opp_][l].y > 0) freezesOnto(l);
    }

    // Draws behind every guard of colour c, as deep as the guard allows.
    void comeArounds(int c) {
        const KindPair pair = c == own_ ? COME_AROUND : COME_AROUND_OPS;
        for (int k = b_.inHouse[c]; k < b_.count[c]; ++k) {
            const Stone& guard = b_.stones[c][k];
            for (const ComeAroundDepth& d : COME_AROUND_DEPTHS) {
                if (!(guard.y < -d.metres)) continue;
                const fPosXY<double> behind{guard.x, guard.y + d.metres};
                pushPair(pair, IsDrawGuard(b_, behind), k, 0, d.tenths);
            }
        }
    }

    void stoneGuards(int j, unsigned mask) {
        pushPair(STONE_GUARD, mask, j, 0, STONE_GUARD_NEAR_TENTHS);
        pushPair(STONE_GUARD, mask, j, 0, STONE_GUARD_FAR_TENTHS);
    }

    void split(int j) {
        // Past the last slot (every own stone in the house) there is no
        // stone to name; a code cannot hold such a slot.
        if (j >= STONES_PER_COLOUR) return;
        const Stone st = stoneOrTee(b_, own_, j);
        const fPosXY<double> mirror{-st.x, st.y};
        pushPair(SPLIT_SHOT, IsDrawGuard(b_, mirror), j);
    }

    void raiseAndGuards(int j) {
        const unsigned mask = IsDrawGuard(b_, b_.stones[own_][j]);
        pushPair(RAISE_SHOT, mask, j);
        stoneGuards(j, mask);
    }

    void laneGuards() {
        if (IsRightGuard(b_) == 0) {
            push(Kind::Right_Guard);
            push(Kind::Right_Tight_Guard);
        }
        if (IsLeftGuard(b_) == 0) {
            push(Kind::Left_Guard);
            push(Kind::Left_Tight_Guard);
        }
    }

    void teeDraws() {
        const fPosXY<double> tee{0.0, 0.0};
        pushPair(TEE_SHOT, IsDrawGuard(b_, tee), 0);
    }

    void fallback(std::initializer_list<int> kinds) {
        if (!list_.empty()) return;
        for (int kind : kinds) push(kind);
    }

private:
    CandidateList<Rec> list_;
    const ThinkBoard& b_;
    int s_;
    int own_;
    int opp_;
};

// Plans 1 and 2 open alike: play around the centre guard or put one up, then
// deal with the opponent's stones.
template <class Rec>
void forceOneOpening(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    if (IsCenterGuard(b) != 0) {
        p.comeArounds(p.own());
        p.comeArounds(p.opp());
    } else {
        p.push(Kind::Center_Guard);
        p.push(Kind::Center_Tight_Guard);
    }
    if (b.count[p.opp()] != 0) {
        p.opponentFreezes();
        p.opponentHits();
        p.opponentRunBacks();
    }
}

template <class Rec>
int forceOneAggressive(PlanSteps<Rec>& p) {
    forceOneOpening(p);
    const ThinkBoard& b = p.board();
    for (int j = 0; j < b.inHouse[p.own()]; ++j) p.stoneGuards(j, IsHitGuard(b, b.stones[p.own()][j]));
    p.fallback({Kind::Tee_Shot_R, Kind::Tee_Shot_L});
    return p.size();
}

template <class Rec>
int forceOneConservative(PlanSteps<Rec>& p) {
    forceOneOpening(p);
    for (int j = 0; j < p.board().inHouse[p.own()]; ++j) p.split(j);
    p.fallback({Kind::Tee_Shot_R, Kind::Tee_Shot_L});
    return p.size();
}

template <class Rec>
int stealAggressive(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    if (IsCenterGuard(b) == 0) {
        p.push(Kind::Center_Guard);
        p.push(Kind::Center_Tight_Guard);
    } else {
        int highCentreGuards = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = b.inHouse[c]; i < b.count[c]; ++i)
                if (std::fabs(b.stones[c][i].x) < NEAR_TEE_RADIUS && b.stones[c][i].y < HIGH_GUARD_LINE_Y)
                    ++highCentreGuards;
        if (highCentreGuards == 0) p.push(Kind::Center_High_Guard);
        if (stoneOrTee(b, p.own(), 0).r < NEAR_TEE_RADIUS) {
            for (int j = 0; j < b.inHouse[p.own()]; ++j) p.stoneGuards(j, IsHitGuard(b, b.stones[p.own()][j]));
            p.split(b.inHouse[p.own()]);
        } else {
            p.teeDraws();
        }
    }
    p.opponentHits();
    p.opponentRunBacks();
    p.fallback({Kind::Tee_Shot_L, Kind::Tee_Shot_R});
    return p.size();
}

template <class Rec>
int stealConservative(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    if (IsCenterGuard(b) == 0) {
        p.push(Kind::Center_Guard);
        p.push(Kind::Center_Tight_Guard);
    } else if (stoneOrTee(b, p.own(), 0).r < NEAR_TEE_RADIUS) {
        p.split(0);
    } else {
        p.teeDraws();
    }
    p.opponentHits();
    p.opponentRunBacks();
    p.fallback({Kind::Tee_Shot_L, Kind::Tee_Shot_R});
    return p.size();
}

template <class Rec>
int preventMulti(PlanSteps<Rec>& p) {
    if (p.board().count[p.opp()] != 0) {
        p.opponentHits(HIT_DEPTH_PREVENT_MULTI);
        p.opponentFreezes();
    }
    p.fallback({Kind::PASS});
    return p.size();
}

template <class Rec>
int scoreTwoAggressive(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    p.laneGuards();
    p.comeArounds(p.own());
    if (b.count[p.opp()] != 0) {
        p.opponentHits();
        p.opponentRunBacks();
        p.opponentFreezes();
    }
    for (int j = 0; j < b.inHouse[p.own()]; ++j) {
        p.split(j);
        p.stoneGuards(j, IsDrawGuard(b, b.stones[p.own()][j]));
    }
    p.fallback({Kind::Tee_Shot_R, Kind::Tee_Shot_L});
    return p.size();
}

template <class Rec>
int scoreTwoConservative(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    const int opp = p.opp();
    p.laneGuards();
    p.comeArounds(p.own());
    if (b.count[opp] != 0) {
        p.opponentHits();
        p.opponentRunBacks();
        for (int l = 0; l < b.inHouse[opp]; ++l) {
            if (!(b.stones[opp][l].y > 0)) continue;
            p.freezesOnto(l);
            const fPosXY<double> level{b.stones[opp][l].x, 0.0};
            p.pushPair(TEE_LINE_SHOT_OPS, IsDrawGuard(b, level), l);
        }
        p.comeArounds(opp);
    }
    for (int j = 0; j < b.inHouse[p.own()]; ++j) {
        p.split(j);
        p.raiseAndGuards(j);
    }
    p.fallback({Kind::Tee_Shot_R, Kind::Tee_Shot_L});
    return p.size();
}

template <class Rec>
int scoreThreeOrMore(PlanSteps<Rec>& p) {
    const ThinkBoard& b = p.board();
    const int opp = p.opp();
    if (IsRightGuard(b) == 0 && IsLeftGuard(b) == 0) {
        p.push(Kind::Right_Guard);
        p.push(Kind::Right_Tight_Guard);
        p.push(Kind::Left_Guard);
        p.push(Kind::Left_Tight_Guard);
    }
    if (b.count[opp] != 0) {
        for (int l = 0; l < b.inHouse[opp]; ++l) {
            const unsigned mask = IsDrawGuard(b, b.stones[opp][l]);
            p.pushPair(CENTER_FREEZE_OPS, mask, l);
            p.pushPair(CORNER_FREEZE_OPS, mask, l);
            p.pushPair(RAISE_SHOT_OPS, mask, l);
        }
        p.comeArounds(opp);
        p.opponentHits();
        p.opponentRunBacks();
    }
    if (b.count[p.own()] != 0) {
        p.comeArounds(p.own());
        for (int j = 0; j < b.inHouse[p.own()]; ++j) p.raiseAndGuards(j);
    }
    p.fallback({Kind::Tee_Shot_R, Kind::Tee_Shot_L});
    return p.size();
}

template <class Rec>
int preventSteal(PlanSteps<Rec>& p) {
    p.opponentHits();
    p.opponentRunBacks(false);
    p.collisionRunBacks();
    p.fallback({Kind::PASS});
    return p.size();
}

}  // namespace

template <class Rec>
int pushPlanCandidates(int plan, Rec* out, int capacity, const ThinkBoard& board) {
    PlanSteps<Rec> p(out, capacity, board);
    switch (plan) {
        case Plan::FORCE_1_AGG: return forceOneAggressive(p);
        case Plan::FORCE_1_CON: return forceOneConservative(p);
        case Plan::STEAL_AGG: return stealAggressive(p);
        case Plan::STEAL_CON: return stealConservative(p);
        case Plan::PREVENT_MULTI: return preventMulti(p);
        case Plan::SCORE_2_AGG: return scoreTwoAggressive(p);
        case Plan::SCORE_2_CON: return scoreTwoConservative(p);
        case Plan::SCORE_3_MORE: return scoreThreeOrMore(p);
        case Plan::PREVENT_STEAL: return preventSteal(p);
        default: return 0;  // no plan, BLANK, or unknown: nothing proposed
    }
}

// The named routines: each plan with the room its record type is given.
#define PEBBLON_PLAN_ROUTINE(NAME)                                                 \
    template <class Rec>                                                           \
    int push_##NAME(Rec* out, const ThinkBoard& board) {                           \
        return pushPlanCandidates(Plan::NAME, out, candidateCapacity<Rec>, board); \
    }                                                                              \
    template int push_##NAME<KillerMove>(KillerMove*, const ThinkBoard&);          \
    template int push_##NAME<Brumo::KillerChild>(Brumo::KillerChild*, const ThinkBoard&);

PEBBLON_PLAN_ROUTINE(FORCE_1_AGG)
PEBBLON_PLAN_ROUTINE(FORCE_1_CON)
PEBBLON_PLAN_ROUTINE(STEAL_AGG)
PEBBLON_PLAN_ROUTINE(STEAL_CON)
PEBBLON_PLAN_ROUTINE(PREVENT_MULTI)
PEBBLON_PLAN_ROUTINE(SCORE_2_AGG)
PEBBLON_PLAN_ROUTINE(SCORE_2_CON)
PEBBLON_PLAN_ROUTINE(SCORE_3_MORE)
PEBBLON_PLAN_ROUTINE(PREVENT_STEAL)

#undef PEBBLON_PLAN_ROUTINE

template int pushPlanCandidates<KillerMove>(int, KillerMove*, int, const ThinkBoard&);
template int pushPlanCandidates<Brumo::KillerChild>(int, Brumo::KillerChild*, int, const ThinkBoard&);

}  // namespace Pebblon
