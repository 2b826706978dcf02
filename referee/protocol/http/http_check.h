// `pebblon-referee check --protocol http CMD`: the engine's command, with the
// placeholders of `--protocol http`, plays short games on the runner's HTTP
// server against a built-in player, one line per step: it joins, plays a
// whole end as team0 and as team1, and exits once the state names the
// winner, also after losing by time.
#pragma once

#include <ostream>

#include "referee/protocol/text/check.h"

namespace Pebblon::Referee {

// Returns 0 when every step passed, 1 otherwise.
int runHttpCheck(const CheckSettings& settings, std::ostream& out);

}  // namespace Pebblon::Referee
