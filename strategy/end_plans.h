// The end plans of a new end: which named shots each side's candidates
// come from, chosen from the ends left and the score, with a random bit
// where the table leaves the choice open.
#pragma once

#include <functional>

namespace Pebblon {

// One random bit for an end-plan choice between two plans.
using PlanBitSource = std::function<int()>;

// The lowest bit of the first output of an MT19937 seeded, right now, with
// one value of the platform's random device: every choice is independent of
// any earlier one and of the search's own generators.
int randomDevicePlanBit();

// End plans (indices of EndPlanStr) for the side throwing first and for the
// side with the hammer, given the ends left after this one and colour 0's
// lead. `bit` is asked only where the choice is open.
int planForFirst(int endsLeft, int lead, const PlanBitSource& bit);
int planForHammer(int endsLeft, int lead, const PlanBitSource& bit);

// The two plans of a new end: the program's own first, then the opponent's.
struct EndPlans {
    int own;
    int opponent;
};
EndPlans chooseEndPlans(int ownColour, int endsLeft, int lead, const PlanBitSource& bit);

}  // namespace Pebblon
