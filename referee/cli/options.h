// The referee's command line: a match (the default), `summarize`, `check` or
// `replay`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "referee/protocol/check_settings.h"
#include "referee/match/match.h"
#include "referee/cli/simulate_command.h"

namespace Pebblon::Referee {

struct SummarizeSettings {
    std::vector<std::string> files;  // "-" for standard input
    std::optional<SprtSettings> sprt;
};

struct ReplaySettings {
    std::vector<std::string> files;  // "-" for standard input
    std::string page;                // the HTML file to write
    bool force = false;              // replace an existing file that is not a page (never records)
};

enum class Action { Match, Summarize, Check, Replay, Simulate, Exit };

struct CommandLine {
    Action action = Action::Exit;
    int exitStatus = 0;  // for Exit: 0 after --help or --version, EXIT_USAGE after a bad line
    MatchSettings match;
    SummarizeSettings summarize;
    CheckSettings check;
    ReplaySettings replay;
    SimulateSettings simulate;
};

// Parses everything after the program name. Help, the version and errors are
// printed to `out` and `err` here.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Pebblon::Referee
