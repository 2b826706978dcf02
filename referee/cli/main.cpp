// pebblon-referee: plays matches between programs that speak the curling
// server protocol, rebuilds a match's table from its records, or checks that
// a program speaks the protocol.
#include <fstream>
#include <iostream>
#include <memory>

#include "referee/process/child_process.h"
#include "referee/protocol/json/json_check.h"
#include "referee/protocol/http/http_check.h"
#include "referee/protocol/text/check.h"
#include "referee/cli/options.h"
#include "referee/cli/replay_command.h"
#include "referee/match/summarize.h"

using namespace Pebblon::Referee;

namespace {

// Opens the files in order and stops at the first that cannot be read, before anything is
// summarized.
int summarize(const SummarizeSettings& settings) {
    // Owns the file streams, while `inputs` only borrows pointers. Each stream sits on the heap,
    // so those pointers stay good when this vector grows.
    std::vector<std::unique_ptr<std::ifstream>> opened;
    std::vector<std::istream*> inputs;
    for (const std::string& f : settings.files) {
        if (f == "-") {
            inputs.push_back(&std::cin);
            continue;
        }
        opened.push_back(std::make_unique<std::ifstream>(f));
        if (!*opened.back()) {
            std::cerr << "cannot read " << f << "\n";
            return EXIT_USAGE;
        }
        inputs.push_back(opened.back().get());
    }
    // Any non-zero result becomes the one status that the help text gives for malformed lines.
    return summarizeRecords(inputs, std::cout, settings.sprt) == 0 ? EXIT_MATCH_FINISHED : EXIT_PLAYER_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own name is left out of the arguments.
    const CommandLine line = parseCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
    switch (line.action) {
        case Action::Exit: return line.exitStatus;
        case Action::Summarize: return summarize(line.summarize);
        case Action::Check:
            installRefereeSignalHandling();
            // HTTP is asked first; with neither flag set the text protocol is checked.
            if (line.check.http) return runHttpCheck(line.check, std::cout);
            return line.check.json ? runJsonCheck(line.check, std::cout) : runCheck(line.check, std::cout);
        case Action::Replay: return runReplay(line.replay, std::cout, std::cerr);
        case Action::Simulate: return runSimulate(line.simulate, std::cin, std::cout);
        case Action::Match: installRefereeSignalHandling(); return runMatch(line.match, std::cout, std::cerr);
    }
    // Reached only if `action` holds a value that no case above names.
    return EXIT_USAGE;
}
