#include "search/player_candidates.h"

#include <algorithm>

#include "physics/shot_conversion.h"
#include "physics/shot_generators.h"
#include "strategy/draw_targets.h"

namespace Pebblon::Brumo {

namespace {

using namespace DrawTarget;

void drawTo(const fPosXY<double>& target, int spin, double tolerance, fRMoveXY<double>* w) {
    w->spin = spin;
    FastSimulator::FXYtoFMV(target, w);
    w->wx = tolerance;
    w->wy = tolerance;
}

// The opponent-stone kinds HITSTRONG_OPS1_R .. FREEZE_OPS2_L come in four
// "_R"/"_L" pairs per stone: strong, middle and weak hit, then freeze.
void hitOrFreeze(int kind, const fPosXYRT<double>& target, fRMoveXY<double>* w) {
    w->spin = kind & 1;
    switch (((kind - Kind::HITSTRONG_OPS1_R) / 2) % 4) {
        case 0: genRStrongHit(target, w); break;
        case 1: genRMiddleHit(target, w); break;
        case 2: genRWeakHit(target, w); break;
        default: genRFreeze(target, w); break;
    }
}

}  // namespace

int immediateCandidate(const KillerMove* codes, int n, int shotsLeft) {
    if (n == 1 && shotsLeft > LATE_END_SHOTS_LEFT) return 0;
    for (int i = 0; i < n; ++i)
        if (codes[i].playAtOnce()) return i;
    return -1;
}

MoveXY immediateShot(const ThinkBoard& board, const KillerMove& code) {
    fMoveXY<double> shot{0.0, 0.0, 0};
    genKiller(board, code, &shot);
    return MoveXY::fromShotIndices(shot);
}

MoveXY fallbackTeeDraw() {
    fMoveXY<double> shot{0.0, 0.0, 0};
    FastSimulator::FXYtoFMV(fPosXY<double>{0.0, 0.0}, &shot);
    return MoveXY::fromShotIndices(shot);
}

double stoneGuardOffset(int offsetTenths) { return static_cast<double>(static_cast<float>(offsetTenths) * 0.1f); }

bool rootCandidateShot(const ThinkBoard& b, const KillerMove& code, fRMoveXY<double>* w) {
    const int kind = code.kind();
    const int own = b.mover();
    const int opp = b.opponent();
    const fPosXYRT<double>& ownStone = b.stones[own][code.stoneSlot()];
    const fPosXYRT<double>& oppStone = b.stones[opp][code.stoneSlot()];
    const fPosXYRT<double>& oppTarget = b.stones[opp][code.targetSlot()];
    // Paired kinds from HITSTRONG_OPS1_R on: "_R" (spin 0) even, "_L" odd.
    const int pairSpin = kind & 1;

    if (kind == Kind::PASS) {
        // The lowest corner of the shot space: the stone is thrown away.
        w->vx = SHOT_VX_ORIGIN;
        w->vy = SHOT_VY_ORIGIN;
        return true;
    }
    if (kind == Kind::TEE_SHOT_R || kind == Kind::TEE_SHOT_L) {
        drawTo({0.0, 0.0}, kind == Kind::TEE_SHOT_L ? 1 : 0, DRAW_TOLERANCE, w);
        return true;
    }
    if (kind >= Kind::HITSTRONG_OPS1_R && kind <= Kind::FREEZE_OPS1_L) {
        hitOrFreeze(kind, b.stones[opp][0], w);
        return true;
    }
    if (kind >= Kind::HITSTRONG_OPS2_R && kind <= Kind::FREEZE_OPS2_L) {
        hitOrFreeze(kind, b.stones[opp][1], w);
        return true;
    }
    if (kind >= Kind::Center_Guard && kind <= Kind::Left_High_Guard) {
        // Three lanes (centre, right, left) of three depths (guard, tight,
        // high); only the left lane is thrown with spin 1.
        static constexpr double depth[3] = {GUARD_Y, TIGHT_GUARD_Y, HIGH_GUARD_Y};
        static constexpr double lane[3] = {0.0, LANE_GUARD_X, -LANE_GUARD_X};
        const int row = (kind - Kind::Center_Guard) / 3;
        drawTo({lane[row], depth[(kind - Kind::Center_Guard) % 3]}, row == 2 ? 1 : 0, DRAW_TOLERANCE, w);
        return true;
    }
    switch (kind) {
        case Kind::Shot_Guard_L:
        case Kind::Shot_Guard_R:
            drawTo({ownStone.x, ownStone.y - SHOT_GUARD_DISTANCE}, pairSpin, DRAW_TOLERANCE, w);
            return true;
        case Kind::Shot_Tight_Guard_L:
        case Kind::Shot_Tight_Guard_R:
            drawTo({ownStone.x, ownStone.y - SHOT_TIGHT_GUARD_DISTANCE}, pairSpin, DRAW_TOLERANCE, w);
            return true;
        case Kind::Tee_Shot_L:
        case Kind::Tee_Shot_R: drawTo({0.0, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Short_Tee_Shot_L:
        case Kind::Short_Tee_Shot_R: drawTo({0.0, -HOUSE_STEP_1}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Long_Tee_Shot_L:
        case Kind::Long_Tee_Shot_R: drawTo({0.0, HOUSE_STEP_1}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Right_Side_Shot1_L:
        case Kind::Right_Side_Shot1_R: drawTo({HOUSE_STEP_1, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Right_Side_Shot2_L:
        case Kind::Right_Side_Shot2_R: drawTo({HOUSE_STEP_2, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Left_Side_Shot1_L:
        case Kind::Left_Side_Shot1_R: drawTo({-HOUSE_STEP_1, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Left_Side_Shot2_L:
        case Kind::Left_Side_Shot2_R: drawTo({-HOUSE_STEP_2, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        case Kind::Come_Around_L:
        case Kind::Come_Around_R:
            w->spin = pairSpin;
            genR_Come_Around(ownStone, code.offsetTenths(), w);
            return true;
        case Kind::Come_Around_OPS_L:
        case Kind::Come_Around_OPS_R:
            w->spin = pairSpin;
            genR_Come_Around(oppStone, code.offsetTenths(), w);
            return true;
        case Kind::Center_Freeze_L:
        case Kind::Center_Freeze_R:
            w->spin = pairSpin;
            genR_Center_Freeze(ownStone, w);
            return true;
        case Kind::Corner_Freeze_L:
        case Kind::Corner_Freeze_R:
        case Kind::Corner_Freeze_OPS_L:
        case Kind::Corner_Freeze_OPS_R: {
            // Left (odd kind) touches on the -x side, right on the +x side.
            const fPosXYRT<double>& s = kind <= Kind::Corner_Freeze_R ? ownStone : oppStone;
            const fPosXY<double> target =
                pairSpin ? ShotGeometry::cornerFreezeLeftPoint(s) : ShotGeometry::cornerFreezeRightPoint(s);
            drawTo(target, pairSpin, RANGED_SHOT_TOLERANCE, w);
            return true;
        }
        case Kind::Center_Freeze_OPS_L:
        case Kind::Center_Freeze_OPS_R:
            w->spin = pairSpin;
            genR_Center_Freeze(oppStone, w);
            return true;
        case Kind::Split_Shot_L:
        case Kind::Split_Shot_R:
            drawTo(ShotGeometry::splitPoint(ownStone), pairSpin, RANGED_SHOT_TOLERANCE, w);
            return true;
        case Kind::Split_Tick_Shot_L:
        case Kind::Split_Tick_Shot_R:
            w->spin = pairSpin;
            genR_Tick_Shot(ownStone, w);
            return true;
        case Kind::Raise_Shot_L:
        case Kind::Raise_Shot_R:
            w->spin = pairSpin;
            genR_Raise_Shot(ownStone, w);
            return true;
        case Kind::Hit_And_Stay_L:
        case Kind::Hit_And_Stay_R:
            w->spin = pairSpin;
            genRStrongHit(oppStone, w);
            return true;
        case Kind::RunBack_L:
        case Kind::RunBack_R:
            w->spin = pairSpin;
            genR_RunBack(oppStone, oppTarget, w);
            return true;
        case Kind::RunBack_COL_L:
        case Kind::RunBack_COL_R:
            w->spin = pairSpin;
            genR_RunBack(ownStone, oppTarget, w);
            return true;
        case Kind::Stone_Guard_L:
        case Kind::Stone_Guard_R:
            drawTo({ownStone.x, ownStone.y - stoneGuardOffset(code.offsetTenths())}, pairSpin, DRAW_TOLERANCE, w);
            return true;
        case Kind::Hit_And_Stay_COL_L:
        case Kind::Hit_And_Stay_COL_R:
            w->spin = pairSpin;
            genRStrongHit(ownStone, w);
            return true;
        case Kind::Raise_Shot_OPS_L:
        case Kind::Raise_Shot_OPS_R:
            w->spin = pairSpin;
            genR_Raise_Shot(oppStone, w);
            return true;
        case Kind::Tee_Line_Shot_OPS_L:
        case Kind::Tee_Line_Shot_OPS_R: drawTo({oppStone.x, 0.0}, pairSpin, DRAW_TOLERANCE, w); return true;
        default:
            // SHORT_TEE_SHOT_R .. GUARD_LEFT always come to be played at
            // once; Tick_Shot_L/_R are never proposed.
            return false;
    }
}

MoveXY unsearchedShot(const ThinkBoard& board, const KillerMove* codes, int n) {
    for (int i = 0; i < n; ++i) {
        fRMoveXY<double> work{0.0, 0.0, 0, 0.0, 0.0};
        if (rootCandidateShot(board, codes[i], &work)) return MoveXY::fromShotIndices({work.vx, work.vy, work.spin});
    }
    return fallbackTeeDraw();
}

RootChildren addRootChildren(RootNode<MoveXY>* root, const ThinkBoard& b, const KillerMove* codes, int n, DSFMT* rng) {
    root->clear();
    const bool lateEnd = b.shotsLeft <= LATE_END_SHOTS_LEFT;
    const bool stoneInPlay = b.count[0] + b.count[1] != 0;
    const int grid = !lateEnd ? 0 : stoneInPlay ? 8 : 4;
    const int kept = std::clamp(n, 0, ROOT_CHILD_CAPACITY - grid);

    // One work shot for all candidates: a kind without a rule of its own
    // repeats the shot before it. Before the first candidate it is a spin-0
    // shot with no tolerance.
    fRMoveXY<double> work{0.0, 0.0, 0, 0.0, 0.0};
    for (int c = 0; c < kept; ++c) {
        rootCandidateShot(b, codes[c], &work);
        root->addChild(b, MoveXY::fromRangedShot(work));
    }

    if (lateEnd) {
        if (stoneInPlay) {
            for (int m = 0; m < 4; ++m) {
                root->addChild(b, MoveXY::wholeSpace(0).part(m));
                root->addChild(b, MoveXY::wholeSpace(1).part(m));
            }
        } else {
            const int spin = static_cast<int>(nextWord(*rng) & 1u);
            for (int m = 0; m < 4; ++m) root->addChild(b, MoveXY::wholeSpace(spin).part(m));
        }
    }
    return {kept, grid};
}

int chooseRootChild(const RootNode<MoveXY>& root) {
    constexpr double UNVISITED = -99999.0;
    int chosen = 0;
    double bestMean = UNVISITED;
    for (int c = 0; c < root.childCount; ++c) {
        const auto& record = root.cells[c];
        const auto& quarter = record.slot[record.best.load(std::memory_order_relaxed)];
        const double visits = quarter.visits.load(std::memory_order_relaxed);
        const double mean = visits > 0.0 ? quarter.valueSum.load(std::memory_order_relaxed) / visits : UNVISITED;
        if (mean > bestMean) {
            bestMean = mean;
            chosen = c;
        }
    }
    return chosen;
}

}  // namespace Pebblon::Brumo
