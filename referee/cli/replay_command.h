// "pebblon-referee replay RECORDS.jsonl... -o match.html": a replay page from
// recorded games.
#pragma once

#include <ostream>

#include "referee/cli/options.h"

namespace Pebblon::Referee {

// Reads every game of the settings' files ("-" for standard input) and writes
// their replay page; returns the process exit status.
int runReplay(const ReplaySettings& settings, std::ostream& out, std::ostream& err);

}  // namespace Pebblon::Referee
