// "pebblon-referee replay RECORDS.jsonl... -o match.html": a replay page from
// recorded games.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Pebblon::Referee {

// `args` are the words after "replay"; returns the process exit status.
int runReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Pebblon::Referee
