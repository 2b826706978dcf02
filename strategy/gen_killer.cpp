// The exact shot a candidate code names, for the playouts and for the codes
// the root plays at once.
#include "physics/shot_conversion.h"
#include "physics/shot_generators.h"
#include "strategy/draw_targets.h"
#include "strategy/killer.h"
#include "strategy/stone_slots.h"

namespace Pebblon {
namespace {

using Brumo::ThinkBoard;
using Stone = fPosXYRT<double>;
using namespace DrawTarget;

// Fixed draw targets (m). Single-precision values widened; the side draw is
// the single-precision 1.83 less the single-precision 0.29, in double.
constexpr double SIDE_DRAW_X = 1.5400000512599945;
constexpr double SHORT_TEE_Y = -0.9;
constexpr double OLD_GUARD_CENTRE_Y = -3.7;
constexpr double OLD_GUARD_SIDE_X = 1.2;
constexpr double OLD_GUARD_SIDE_Y = -3.0;

// The stone thrown away at the lowest corner of the shot space.
constexpr double PASS_VX = -3.1;
constexpr double PASS_VY = 26.9;

// Spin written before converting, or -1 to keep the caller's.
int spinOfKind(int kind) {
    if (kind == Kind::PASS) return -1;
    if (kind == Kind::GUARD_CENTER || kind == Kind::GUARD_RIGHT) return 0;
    if (kind == Kind::GUARD_LEFT) return 1;
    if (kind >= Kind::Center_Guard && kind <= Kind::Right_High_Guard) return 0;
    if (kind >= Kind::Left_Guard && kind <= Kind::Left_High_Guard) return 1;
    // The early draws have their _R kind on odd numbers, every later pair
    // on even numbers.
    if (kind <= Kind::LEFT_SIDE_SHOT_L) return kind % 2 == 1 ? 0 : 1;
    return kind % 2 == 0 ? 0 : 1;
}

// Kinds that only the root converts (with its ranged generators), and the
// tick kinds, which nothing proposes.
bool convertedHere(int kind) {
    switch (kind) {
        case Kind::HITSTRONG_OPS1_R:
        case Kind::HITSTRONG_OPS1_L:
        case Kind::HITWEAK_OPS1_R:
        case Kind::HITWEAK_OPS1_L:
        case Kind::FREEZE_OPS1_R:
        case Kind::FREEZE_OPS1_L:
        case Kind::HITSTRONG_OPS2_R:
        case Kind::HITSTRONG_OPS2_L:
        case Kind::HITWEAK_OPS2_R:
        case Kind::HITWEAK_OPS2_L:
        case Kind::FREEZE_OPS2_R:
        case Kind::FREEZE_OPS2_L:
        case Kind::Tick_Shot_L:
        case Kind::Tick_Shot_R: return false;
        default: return kind >= 0 && kind < KILLER_KIND_COUNT;
    }
}

void drawTo(double x, double y, fMoveXY<double>* shot) { FastSimulator::FXYtoFMV(fPosXY<double>{x, y}, shot); }

}  // namespace

void genKiller(const ThinkBoard& b, const KillerMove& code, fMoveXY<double>* shot) {
    const int kind = code.kind();
    if (!convertedHere(kind)) return;
    if (const int spin = spinOfKind(kind); spin >= 0) shot->spin = spin;

    const int mover = b.mover();
    const int opponent = b.opponent();
    const Stone own = stoneOrTee(b, mover, code.stoneSlot());
    const Stone opp = stoneOrTee(b, opponent, code.stoneSlot());

    switch (kind) {
        case Kind::PASS:
            shot->vx = PASS_VX;
            shot->vy = PASS_VY;
            return;
        case Kind::TEE_SHOT_R:
        case Kind::TEE_SHOT_L:
        case Kind::Tee_Shot_L:
        case Kind::Tee_Shot_R: return drawTo(0.0, 0.0, shot);
        case Kind::SHORT_TEE_SHOT_R:
        case Kind::SHORT_TEE_SHOT_L: return drawTo(0.0, SHORT_TEE_Y, shot);
        case Kind::RIGHT_SIDE_SHOT_R:
        case Kind::RIGHT_SIDE_SHOT_L: return drawTo(SIDE_DRAW_X, 0.0, shot);
        case Kind::LEFT_SIDE_SHOT_R:
        case Kind::LEFT_SIDE_SHOT_L: return drawTo(-SIDE_DRAW_X, 0.0, shot);
        case Kind::GUARD_CENTER: return drawTo(0.0, OLD_GUARD_CENTRE_Y, shot);
        case Kind::GUARD_RIGHT: return drawTo(OLD_GUARD_SIDE_X, OLD_GUARD_SIDE_Y, shot);
        case Kind::GUARD_LEFT: return drawTo(-OLD_GUARD_SIDE_X, OLD_GUARD_SIDE_Y, shot);
        case Kind::HITMIDDLE_OPS1_R:
        case Kind::HITMIDDLE_OPS1_L: return genMiddleHit(stoneOrTee(b, opponent, 0), shot);
        case Kind::HITMIDDLE_OPS2_R:
        case Kind::HITMIDDLE_OPS2_L: return genMiddleHit(stoneOrTee(b, opponent, 1), shot);
        case Kind::Center_Guard: return drawTo(0.0, GUARD_Y, shot);
        case Kind::Center_Tight_Guard: return drawTo(0.0, TIGHT_GUARD_Y, shot);
        case Kind::Center_High_Guard: return drawTo(0.0, HIGH_GUARD_Y, shot);
        case Kind::Right_Guard: return drawTo(LANE_GUARD_X, GUARD_Y, shot);
        case Kind::Right_Tight_Guard: return drawTo(LANE_GUARD_X, TIGHT_GUARD_Y, shot);
        case Kind::Right_High_Guard: return drawTo(LANE_GUARD_X, HIGH_GUARD_Y, shot);
        case Kind::Left_Guard: return drawTo(-LANE_GUARD_X, GUARD_Y, shot);
        case Kind::Left_Tight_Guard: return drawTo(-LANE_GUARD_X, TIGHT_GUARD_Y, shot);
        case Kind::Left_High_Guard: return drawTo(-LANE_GUARD_X, HIGH_GUARD_Y, shot);
        case Kind::Shot_Guard_L:
        case Kind::Shot_Guard_R: return drawTo(own.x, own.y - SHOT_GUARD_DISTANCE, shot);
        case Kind::Shot_Tight_Guard_L:
        case Kind::Shot_Tight_Guard_R: return drawTo(own.x, own.y - SHOT_TIGHT_GUARD_DISTANCE, shot);
        case Kind::Short_Tee_Shot_L:
        case Kind::Short_Tee_Shot_R: return drawTo(0.0, -HOUSE_STEP_1, shot);
        case Kind::Long_Tee_Shot_L:
        case Kind::Long_Tee_Shot_R: return drawTo(0.0, HOUSE_STEP_1, shot);
        case Kind::Right_Side_Shot1_L:
        case Kind::Right_Side_Shot1_R: return drawTo(HOUSE_STEP_1, 0.0, shot);
        case Kind::Right_Side_Shot2_L:
        case Kind::Right_Side_Shot2_R: return drawTo(HOUSE_STEP_2, 0.0, shot);
        case Kind::Left_Side_Shot1_L:
        case Kind::Left_Side_Shot1_R: return drawTo(-HOUSE_STEP_1, 0.0, shot);
        case Kind::Left_Side_Shot2_L:
        case Kind::Left_Side_Shot2_R: return drawTo(-HOUSE_STEP_2, 0.0, shot);
        case Kind::Come_Around_L:
        case Kind::Come_Around_R: return gen_Come_Around(own, code.offsetTenths(), shot);
        case Kind::Come_Around_OPS_L:
        case Kind::Come_Around_OPS_R: return gen_Come_Around(opp, code.offsetTenths(), shot);
        case Kind::Center_Freeze_L:
        case Kind::Center_Freeze_R: return gen_Center_Freeze(own, shot);
        case Kind::Corner_Freeze_L: return gen_Corner_Freeze_L(own, shot);
        case Kind::Corner_Freeze_R: return gen_Corner_Freeze_R(own, shot);
        case Kind::Center_Freeze_OPS_L:
        case Kind::Center_Freeze_OPS_R: return gen_Center_Freeze(opp, shot);
        case Kind::Corner_Freeze_OPS_L: return gen_Corner_Freeze_L(opp, shot);
        case Kind::Corner_Freeze_OPS_R: return gen_Corner_Freeze_R(opp, shot);
        case Kind::Split_Shot_L:
        case Kind::Split_Shot_R: return gen_Split_Shot(own, shot);
        case Kind::Split_Tick_Shot_L:
        case Kind::Split_Tick_Shot_R: return gen_Tick_Shot(own, shot);
        case Kind::Raise_Shot_L:
        case Kind::Raise_Shot_R: return gen_Raise_Shot(own, shot);
        case Kind::Hit_And_Stay_L:
        case Kind::Hit_And_Stay_R: return genStrongHit(opp, shot);
        case Kind::RunBack_L:
        case Kind::RunBack_R: return gen_RunBack(opp, stoneOrTee(b, opponent, code.targetSlot()), shot);
        case Kind::RunBack_COL_L:
        case Kind::RunBack_COL_R: return gen_RunBack(own, stoneOrTee(b, opponent, code.targetSlot()), shot);
        case Kind::Stone_Guard_L:
        case Kind::Stone_Guard_R: {
            // Tenths to metres in single precision, as the codes were tuned.
            const float metres = static_cast<float>(code.offsetTenths()) * 0.1f;
            return drawTo(own.x, own.y - double(metres), shot);
        }
        case Kind::Hit_And_Stay_COL_L:
        case Kind::Hit_And_Stay_COL_R: return genStrongHit(own, shot);
        case Kind::Raise_Shot_OPS_L:
        case Kind::Raise_Shot_OPS_R: return gen_Raise_Shot(opp, shot);
        case Kind::Tee_Line_Shot_OPS_L:
        case Kind::Tee_Line_Shot_OPS_R: return drawTo(opp.x, 0.0, shot);
        default: return;
    }
}

}  // namespace Pebblon
