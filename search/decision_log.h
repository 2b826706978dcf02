// The player's log of one decision on standard error: the end plan in the
// first half of an end, and for a searched shot the kind chosen and the
// playouts behind it.
#pragma once

#include <ostream>

#include "search/player.h"

namespace Pebblon::Brumo {

void writeDecisionLog(std::ostream& out, const DecisionReport& report);

}  // namespace Pebblon::Brumo
