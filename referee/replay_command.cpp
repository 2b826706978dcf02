#include "referee/replay_command.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "referee/replay_page.h"

namespace Pebblon::Referee {

int runReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("A self-contained HTML page that replays recorded games shot by shot.", "pebblon-referee replay");
    std::vector<std::string> files;
    std::string page;
    app.add_option("records", files, "game records, one JSON line per game (- for standard input)")->required();
    app.add_option("-o,--output", page, "the page to write")->required();
    try {
        // CLI11 takes the words last first.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err) == 0 ? 0 : 2;  // --help, or a usage error
    }
    std::vector<nlohmann::json> records;
    std::string error;
    for (const std::string& file : files) {
        std::ifstream opened;
        if (file != "-") {
            opened.open(file);
            if (!opened) {
                err << "cannot read " << file << "\n";
                return 2;
            }
        }
        if (!readRecords(file == "-" ? std::cin : opened, file, &records, &error)) {
            err << error << "\n";
            return 2;
        }
    }
    std::vector<nlohmann::json> games;
    try {
        for (const nlohmann::json& record : records) games.push_back(replayGame(record));
    } catch (const std::runtime_error& e) {
        err << e.what() << "\n";
        return 2;
    }
    if (!writeReplayPage(games, page, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Replay of " << records.size() << (records.size() == 1 ? " game" : " games") << " in " << page << "\n";
    return 0;
}

}  // namespace Pebblon::Referee
