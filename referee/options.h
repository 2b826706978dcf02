// The referee's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "referee/match.h"

namespace Pebblon::Referee {

extern const char* const USAGE;

// Parses the options of a match (everything after the program name).
// `seedGiven` tells whether --seed was on the line.
bool parseMatchOptions(const std::vector<std::string>& args, MatchSettings* settings, bool* seedGiven,
                       std::string* error);

// Parses "summarize [--sprt E0 E1 ALPHA BETA] FILE..." (without the word summarize).
bool parseSummarizeOptions(const std::vector<std::string>& args, std::vector<std::string>* files,
                           std::optional<SprtSettings>* sprt, std::string* error);

}  // namespace Pebblon::Referee
