// `pebblon-referee check --protocol json CMD`: a scripted conversation with
// an engine of the JSON protocol, one line per step: the handshake, a short
// game, a move that comes too late, and the other team conceding.
#pragma once

#include <ostream>

#include "referee/protocol/check_settings.h"

namespace Pebblon::Referee {

// Returns 0 when every step passed, 1 otherwise.
int runJsonCheck(const CheckSettings& settings, std::ostream& out);

}  // namespace Pebblon::Referee
