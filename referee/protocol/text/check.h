// `pebblon-referee check CMD`: a scripted conversation that tells whether a
// program speaks this protocol well enough to be refereed, one line per step.
#pragma once

#include <ostream>

#include "referee/protocol/check_settings.h"

namespace Pebblon::Referee {

// Runs the conversation; returns 0 when every step passed, 1 otherwise.
int runCheck(const CheckSettings& settings, std::ostream& out);

}  // namespace Pebblon::Referee
