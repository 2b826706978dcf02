// The referee's command line: a match (the default), `summarize` or `check`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "referee/check.h"
#include "referee/match.h"

namespace Pebblon::Referee {

struct SummarizeSettings {
    std::vector<std::string> files;  // "-" for standard input
    std::optional<SprtSettings> sprt;
};

enum class Action { Match, Summarize, Check, Exit };

struct CommandLine {
    Action action = Action::Exit;
    int exitStatus = 0;  // for Exit: 0 after --help or --version, EXIT_USAGE after a bad line
    MatchSettings match;
    SummarizeSettings summarize;
    CheckSettings check;
};

// Parses everything after the program name. Help, the version and errors are
// printed to `out` and `err` here.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Pebblon::Referee
