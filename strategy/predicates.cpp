#include "strategy/predicates.h"

namespace Pebblon {

// The blocking zones are constant data, ready before main; nothing is left
// to fill. Kept as the start-up step after the simulator tables so the order
// in which the player's knowledge becomes available reads in one place.
void initPredicateTables() {}

}  // namespace Pebblon
