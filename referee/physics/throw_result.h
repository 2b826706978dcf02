// What a thrown stone leaves behind, in either world.
#pragma once

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

struct ThrowResult {
    EndStones stones;                  // where everything rests (removed stones out of play)
    bool deliveredTouched = false;     // the delivered stone touched another stone
    bool protectedRemoved = false;     // a protected stone left play
    bool deliveredShortOfHog = false;  // the delivered stone lies short of the hog line (in play or removed for it)
    int steps = 0;                     // integration steps simulated
};

}  // namespace Pebblon::Referee
