/*
 * Turns a kind number, an offset and the reference stones into a NamedShot: its shape, its target
 * point or stones, its tolerance and its curl. Both public conversions go through used(), which
 * checks the number, asks row() for the table entry, drops entries the calling conversion does not
 * throw, and only then adds the curl. Shots aimed through a stone keep its address instead of a
 * copy, so the stones must outlive the shot.
 */
#include "strategy/named_shots.h"

#include "strategy/draw_targets.h"
#include "strategy/killer_move.h"

namespace Pebblon {
namespace {

using namespace DrawTarget;

// Fixed draw targets of the early kinds (m). Single-precision values widened;
// the side draw is the single-precision 1.83 less the single-precision 0.29,
// in double.
constexpr double SIDE_DRAW_X = 1.5400000512599945;
constexpr double SHORT_TEE_Y = -0.9;
constexpr double OLD_GUARD_CENTRE_Y = -3.7;
constexpr double OLD_GUARD_SIDE_X = 1.2;
constexpr double OLD_GUARD_SIDE_Y = -3.0;

// Which conversions throw a kind.
enum class Use : uint8_t { Neither, TreeOnly, RootOnly, Both };

// The default of Neither makes an empty Row a refusal: it is not Both, and it matches neither of
// the values the two conversions pass to used().
struct Row {
    NamedShot shot;
    Use use = Use::Neither;
};

// The curl of a kind. The early draws have their _R kind on odd numbers,
// every later pair on even numbers; the guard lanes and the early guards
// curl towards the centre line.
int spinOfKind(int kind) {
    // The special cases must precede the parity rules. GUARD_CENTER is 9, an odd number above the
    // early draws, so the last line would give it 1 instead of 0; the lane guards run in threes
    // and would alternate. By parity, TEE_SHOT_R (1) and Tee_Shot_R (42) both get 0.
    if (kind == Kind::PASS) return -1;
    if (kind == Kind::GUARD_CENTER || kind == Kind::GUARD_RIGHT) return 0;
    if (kind == Kind::GUARD_LEFT) return 1;
    if (kind >= Kind::Center_Guard && kind <= Kind::Right_High_Guard) return 0;
    if (kind >= Kind::Left_Guard && kind <= Kind::Left_High_Guard) return 1;
    if (kind <= Kind::LEFT_SIDE_SHOT_L) return kind % 2 == 1 ? 0 : 1;
    return kind % 2 == 0 ? 0 : 1;
}

// The spin is not set here or in through(); used() fills it in, so a Row on its own is not yet a
// complete shot.
Row draw(fPosXY<double> point, double region, Use use = Use::Both) {
    NamedShot s;
    s.shape = ShotShape::Draw;
    s.point = point;
    s.region = region;
    return {s, use};
}

// Stores the addresses of its arguments, so pass stones reached through the caller's ShotStones,
// not temporaries. The second stone stays null except for run-backs.
Row through(ShotShape shape, const fPosXYRT<double>& stone, Use use = Use::Both,
            const fPosXYRT<double>* second = nullptr) {
    NamedShot s;
    s.shape = shape;
    s.stone = &stone;
    s.second = second;
    s.region = RANGED_SHOT_TOLERANCE;
    return {s, use};
}

// The opponent-stone kinds HITSTRONG_OPS1_R .. FREEZE_OPS2_L come in four
// "_R"/"_L" pairs per stone: strong, middle and weak hit, then freeze. The
// tree throws only the middle hit; the others are root candidates.
Row hitOrFreeze(int kind, const fPosXYRT<double>& stone) {
    // Dividing by 2 merges the two curls, and the remainder by 4 folds the second stone's eight
    // kinds onto the first's. HITWEAK_OPS2_L is 25: 25 - 12 = 13, 13 / 2 = 6, 6 % 4 = 2, the weak
    // hit.
    switch (((kind - Kind::HITSTRONG_OPS1_R) / 2) % 4) {
        case 0: return through(ShotShape::StrongHit, stone, Use::RootOnly);
        case 1: return through(ShotShape::MiddleHit, stone);
        case 2: return through(ShotShape::WeakHit, stone, Use::RootOnly);
        default: return draw(ShotGeometry::freezePoint(stone), RANGED_SHOT_TOLERANCE, Use::RootOnly);
    }
}

// Three lanes (centre, right, left) of three depths (guard, tight, high).
fPosXY<double> laneGuardPoint(int kind) {
    static constexpr double depth[3] = {GUARD_Y, TIGHT_GUARD_Y, HIGH_GUARD_Y};
    static constexpr double lane[3] = {0.0, LANE_GUARD_X, -LANE_GUARD_X};
    // Valid only for the nine kinds from Center_Guard to Left_High_Guard, which row() checks
    // first; others would index outside the arrays. Left_Tight_Guard is 35, so 7 / 3 = 2 picks the
    // left lane and 7 % 3 = 1 the tight depth: x about -0.92, y -2.5.
    return {lane[(kind - Kind::Center_Guard) / 3], depth[(kind - Kind::Center_Guard) % 3]};
}

// The table: one case per kind (or per "_L"/"_R" pair).
Row row(int kind, int offsetTenths, const ShotStones& st) {
    const fPosXYRT<double>& own = st.own;
    const fPosXYRT<double>& opp = st.opp;
    const bool left = spinOfKind(kind) == 1;
    // These three ranges return before the switch, which therefore has no cases for them. The OPS1
    // and OPS2 kinds aim at oppFirst and oppSecond, which genKiller fills from opponent slots 0
    // and 1 whatever slots the code carries.
    if (kind >= Kind::HITSTRONG_OPS1_R && kind <= Kind::FREEZE_OPS1_L) return hitOrFreeze(kind, st.oppFirst);
    if (kind >= Kind::HITSTRONG_OPS2_R && kind <= Kind::FREEZE_OPS2_L) return hitOrFreeze(kind, st.oppSecond);
    if (kind >= Kind::Center_Guard && kind <= Kind::Left_High_Guard) return draw(laneGuardPoint(kind), DRAW_TOLERANCE);
    switch (kind) {
        case Kind::PASS: {
            NamedShot s;
            s.shape = ShotShape::Pass;
            return {s, Use::Both};
        }
        case Kind::TEE_SHOT_R:
        case Kind::TEE_SHOT_L:
        case Kind::Tee_Shot_L:
        case Kind::Tee_Shot_R: return draw({0.0, 0.0}, DRAW_TOLERANCE);
        case Kind::SHORT_TEE_SHOT_R:
        case Kind::SHORT_TEE_SHOT_L: return draw({0.0, SHORT_TEE_Y}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::RIGHT_SIDE_SHOT_R:
        case Kind::RIGHT_SIDE_SHOT_L: return draw({SIDE_DRAW_X, 0.0}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::LEFT_SIDE_SHOT_R:
        case Kind::LEFT_SIDE_SHOT_L: return draw({-SIDE_DRAW_X, 0.0}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::GUARD_CENTER: return draw({0.0, OLD_GUARD_CENTRE_Y}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::GUARD_RIGHT: return draw({OLD_GUARD_SIDE_X, OLD_GUARD_SIDE_Y}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::GUARD_LEFT: return draw({-OLD_GUARD_SIDE_X, OLD_GUARD_SIDE_Y}, DRAW_TOLERANCE, Use::TreeOnly);
        case Kind::Shot_Guard_L:
        case Kind::Shot_Guard_R: return draw({own.x, own.y - SHOT_GUARD_DISTANCE}, DRAW_TOLERANCE);
        case Kind::Shot_Tight_Guard_L:
        case Kind::Shot_Tight_Guard_R: return draw({own.x, own.y - SHOT_TIGHT_GUARD_DISTANCE}, DRAW_TOLERANCE);
        case Kind::Short_Tee_Shot_L:
        case Kind::Short_Tee_Shot_R: return draw({0.0, -HOUSE_STEP_1}, DRAW_TOLERANCE);
        case Kind::Long_Tee_Shot_L:
        case Kind::Long_Tee_Shot_R: return draw({0.0, HOUSE_STEP_1}, DRAW_TOLERANCE);
        case Kind::Right_Side_Shot1_L:
        case Kind::Right_Side_Shot1_R: return draw({HOUSE_STEP_1, 0.0}, DRAW_TOLERANCE);
        case Kind::Right_Side_Shot2_L:
        case Kind::Right_Side_Shot2_R: return draw({HOUSE_STEP_2, 0.0}, DRAW_TOLERANCE);
        case Kind::Left_Side_Shot1_L:
        case Kind::Left_Side_Shot1_R: return draw({-HOUSE_STEP_1, 0.0}, DRAW_TOLERANCE);
        case Kind::Left_Side_Shot2_L:
        case Kind::Left_Side_Shot2_R: return draw({-HOUSE_STEP_2, 0.0}, DRAW_TOLERANCE);
        case Kind::Come_Around_L:
        // A candidate code stores the offset in six unsigned bits, 0 to 63, so a come-around built
        // from one aims between the stone's own y and 6.3 m behind it.
        case Kind::Come_Around_R: return draw(comeAroundPoint(own, offsetTenths), RANGED_SHOT_TOLERANCE);
        case Kind::Come_Around_OPS_L:
        case Kind::Come_Around_OPS_R: return draw(comeAroundPoint(opp, offsetTenths), RANGED_SHOT_TOLERANCE);
        case Kind::Center_Freeze_L:
        case Kind::Center_Freeze_R: return draw(ShotGeometry::freezePoint(own), RANGED_SHOT_TOLERANCE);
        case Kind::Center_Freeze_OPS_L:
        case Kind::Center_Freeze_OPS_R: return draw(ShotGeometry::freezePoint(opp), RANGED_SHOT_TOLERANCE);
        // Left touches on the -x side, right on the +x side.
        case Kind::Corner_Freeze_L:
        case Kind::Corner_Freeze_R:
            return draw(left ? cornerFreezeLeftPoint(own) : cornerFreezeRightPoint(own), RANGED_SHOT_TOLERANCE);
        case Kind::Corner_Freeze_OPS_L:
        case Kind::Corner_Freeze_OPS_R:
            return draw(left ? cornerFreezeLeftPoint(opp) : cornerFreezeRightPoint(opp), RANGED_SHOT_TOLERANCE);
        case Kind::Split_Shot_L:
        case Kind::Split_Shot_R: return draw(splitPoint(own), RANGED_SHOT_TOLERANCE);
        case Kind::Split_Tick_Shot_L:
        case Kind::Split_Tick_Shot_R: return through(ShotShape::Tick, own);
        case Kind::Raise_Shot_L:
        case Kind::Raise_Shot_R: return through(ShotShape::Raise, own);
        case Kind::Hit_And_Stay_L:
        // Same shape as the HITSTRONG kinds, but at the stone the code's slot selects, and open to
        // both conversions.
        case Kind::Hit_And_Stay_R: return through(ShotShape::StrongHit, opp);
        case Kind::RunBack_L:
        // The first stone is the one struck and the second the one it is driven onto. RunBack_COL
        // below strikes the mover's own stone instead, with the same opponent target.
        case Kind::RunBack_R: return through(ShotShape::RunBack, opp, Use::Both, &st.oppTarget);
        case Kind::RunBack_COL_L:
        case Kind::RunBack_COL_R: return through(ShotShape::RunBack, own, Use::Both, &st.oppTarget);
        case Kind::Stone_Guard_L:
        // Subtracting moves the target towards the thrower: offset 20 for a stone at y = 1.5 aims
        // at y = -0.5.
        case Kind::Stone_Guard_R: return draw({own.x, own.y - stoneGuardOffset(offsetTenths)}, DRAW_TOLERANCE);
        case Kind::Hit_And_Stay_COL_L:
        case Kind::Hit_And_Stay_COL_R: return through(ShotShape::StrongHit, own);
        case Kind::Raise_Shot_OPS_L:
        case Kind::Raise_Shot_OPS_R: return through(ShotShape::Raise, opp);
        case Kind::Tee_Line_Shot_OPS_L:
        case Kind::Tee_Line_Shot_OPS_R: return draw({opp.x, 0.0}, DRAW_TOLERANCE);
        default:
            // Tick_Shot_L/_R: nothing proposes them.
            return {};
    }
}

NamedShot used(int kind, int offsetTenths, const ShotStones& stones, Use only) {
    // The kind field of a code is eight bits wide and can hold 89 to 255, which name no kind; they
    // get a default shot, like entries the caller may not throw.
    if (kind < 0 || kind >= KILLER_KIND_COUNT) return {};
    Row r = row(kind, offsetTenths, stones);
    if (r.use != Use::Both && r.use != only) return {};
    r.shot.spin = spinOfKind(kind);
    return r.shot;
}

}  // namespace

// The product is rounded to single precision before widening: offset 3 gives about 0.300000012,
// not 0.3. Computing it in double would shift the targets slightly.
double stoneGuardOffset(int offsetTenths) { return static_cast<double>(static_cast<float>(offsetTenths) * 0.1f); }

// Accepts Both and TreeOnly rows. HITSTRONG_OPS1_R is RootOnly, so it yields a default shot here
// and a strong hit from rootShot().
NamedShot treeShot(int kind, int offsetTenths, const ShotStones& stones) {
    return used(kind, offsetTenths, stones, Use::TreeOnly);
}

// Accepts Both and RootOnly rows; early draws such as SHORT_TEE_SHOT_R are TreeOnly and yield a
// default shot.
NamedShot rootShot(int kind, int offsetTenths, const ShotStones& stones) {
    return used(kind, offsetTenths, stones, Use::RootOnly);
}

}  // namespace Pebblon
