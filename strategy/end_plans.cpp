/*
 * Picks an end plan for both sides of a new end from two lookup tables, one for the side throwing
 * first and one for the hammer side. Both tables read the same score, colour 0's lead, so the
 * hammer side reads it with the sign reversed. The bit source is called only in open cells, and no
 * pair of ends left and lead is open in both tables, so choosing both plans uses at most one bit.
 */
#include "strategy/end_plans.h"

#include <random>

#include "strategy/killer_move.h"

namespace Pebblon {

namespace {

using namespace Plan;

// `ifOne` when the bit is 1, `ifZero` otherwise.
int either(int ifOne, int ifZero, const PlanBitSource& bit) { return (bit() & 1) ? ifOne : ifZero; }

// Ends 3 to 6 and the extra ends beyond the scheduled ones share one row.
bool midGameRow(int endsLeft) { return endsLeft < 0 || (endsLeft >= 3 && endsLeft <= 6); }

}  // namespace

int randomDevicePlanBit() {
    std::random_device device;
    std::mt19937 generator(device());
    return static_cast<int>(generator() & 1u);
}

int planForFirst(int endsLeft, int lead, const PlanBitSource& bit) {
    // This test has to come before the switch: a negative endsLeft (extra end) would otherwise
    // land in the default row meant for 7 or more. Within a row the thresholds fall, so each test
    // relies on the earlier ones having failed: lead 1 here passes 4, 3 and 2 by and stops at >=
    // -1.
    if (midGameRow(endsLeft)) {
        if (lead >= 4) return PREVENT_MULTI;
        if (lead == 3) return FORCE_1_CON;
        if (lead == 2) return either(STEAL_CON, FORCE_1_CON, bit);
        if (lead >= -1) return either(STEAL_CON, FORCE_1_AGG, bit);
        if (lead == -2) return STEAL_CON;
        return STEAL_AGG;
    }
    switch (endsLeft) {
        case 0:
            if (lead >= 4) return PREVENT_MULTI;
            if (lead >= 2) return FORCE_1_AGG;
            return STEAL_AGG;
        case 1:
            if (lead >= 4) return PREVENT_MULTI;
            if (lead >= 1) return FORCE_1_AGG;
            if (lead == 0) return either(FORCE_1_AGG, STEAL_AGG, bit);
            return STEAL_AGG;
        case 2:
            if (lead >= 2) return FORCE_1_CON;
            if (lead == 1) return FORCE_1_AGG;
            if (lead == 0) return either(FORCE_1_AGG, STEAL_CON, bit);
            if (lead == -1) return STEAL_CON;
            return STEAL_AGG;
        default:  // 7 or more ends to go
            if (lead >= 2) return FORCE_1_CON;
            if (lead >= 0) return either(FORCE_1_CON, STEAL_CON, bit);
            return STEAL_CON;
    }
}

// A positive lead means the hammer side is behind. With endsLeft 0, lead 2 gives SCORE_3_MORE,
// while lead -4, the hammer side four ahead, gives PREVENT_STEAL.
int planForHammer(int endsLeft, int lead, const PlanBitSource& bit) {
    if (midGameRow(endsLeft)) {
        if (lead >= 2) return SCORE_2_AGG;
        if (lead >= -3) return SCORE_2_CON;
        return PREVENT_STEAL;
    }
    switch (endsLeft) {
        case 0:
            if (lead >= 2) return SCORE_3_MORE;
            if (lead >= -1) return SCORE_2_AGG;
            if (lead >= -3) return SCORE_2_CON;
            return PREVENT_STEAL;
        case 1:
            if (lead >= 3) return SCORE_3_MORE;
            if (lead >= 1) return SCORE_2_AGG;
            if (lead >= -3) return SCORE_2_CON;
            return PREVENT_STEAL;
        case 2:
            if (lead >= 3) return either(SCORE_3_MORE, SCORE_2_AGG, bit);
            if (lead >= 1) return SCORE_2_AGG;
            if (lead >= -3) return SCORE_2_CON;
            return PREVENT_STEAL;
        default:  // 7 or more ends to go
            return SCORE_2_CON;
    }
}

EndPlans chooseEndPlans(int ownColour, int endsLeft, int lead, const PlanBitSource& bit) {
    // Colour 0 throws first in this end, colour 1 holds the hammer.
    auto planOf = [&](int colour) {
        return colour == 0 ? planForFirst(endsLeft, lead, bit) : planForHammer(endsLeft, lead, bit);
    };
    EndPlans plans;
    plans.own = planOf(ownColour);
    // Needs ownColour to be 0 or 1, so that the subtraction yields the other colour.
    plans.opponent = planOf(1 - ownColour);
    return plans;
}

}  // namespace Pebblon
