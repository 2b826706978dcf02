// pebblon-referee: plays matches between programs that speak the curling
// server protocol, or rebuilds a match's table from its records.
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

#include "referee/child_process.h"
#include "referee/options.h"
#include "referee/replay_command.h"
#include "referee/summarize.h"

using namespace Pebblon::Referee;

namespace {

// All the inputs are opened before the first record is read, so one unreadable name ends the run
// with 2 and no table. A failure reported by summarizeRecords comes out as 1.
int summarize(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::optional<SprtSettings> sprt;
    std::string error;
    if (!parseSummarizeOptions(args, &files, &sprt, &error)) {
        std::cerr << error << "\n" << USAGE;
        return 2;
    }
    // The streams sit behind unique_ptr because inputs keeps raw pointers to them: when opened
    // grows, the pointers move but the streams stay where they are.
    std::vector<std::unique_ptr<std::ifstream>> opened;
    std::vector<std::istream*> inputs;
    for (const std::string& f : files) {
        // Standard input is not ours to own, so it goes into inputs alone.
        if (f == "-") {
            inputs.push_back(&std::cin);
            continue;
        }
        opened.push_back(std::make_unique<std::ifstream>(f));
        if (!*opened.back()) {
            std::cerr << "cannot read " << f << "\n";
            return 2;
        }
        inputs.push_back(opened.back().get());
    }
    return summarizeRecords(inputs, std::cout, sprt) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << USAGE;
        return 0;
    }
    // A subcommand counts only as the first argument, and its word is dropped before its own
    // parser sees the rest.
    if (!args.empty() && args[0] == "summarize") return summarize({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "replay") return runReplayCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    MatchSettings settings;
    bool seedGiven = false;
    std::string error;
    if (!parseMatchOptions(args, &settings, &seedGiven, &error)) {
        std::cerr << error << "\n" << USAGE;
        return 2;
    }
    // The clock gives microseconds since the epoch; the remainder by 2^62 keeps the seed within
    // what a signed 64-bit number can hold too.
    if (!seedGiven)
        settings.seed = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() % (1LL << 62));
    std::cout << "Seed " << settings.seed << " (repeat with --seed " << settings.seed << ")" << std::endl;
    installRefereeSignalHandling();
    return runMatch(settings, std::cout);
}
