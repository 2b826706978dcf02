// "pebblon-referee replay RECORDS.jsonl... -o match.html": a replay page from
// recorded games.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Pebblon::Referee {

// Reads every game of `files` ("-" for standard input) and writes their
// replay page to `page`; returns the process exit status.
int runReplay(const std::vector<std::string>& files, const std::string& page, std::ostream& out, std::ostream& err);

}  // namespace Pebblon::Referee
