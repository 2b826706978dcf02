/*
 * Runs the replay command in three stages: it reads the files into one list in the order given,
 * converts each record with replayGame, and writes the page. The page is touched only after every
 * record was read and converted, so bad input leaves an old page as it was.
 */
#include "referee/replay_command.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "referee/replay_page.h"

namespace Pebblon::Referee {

int runReplay(const std::vector<std::string>& files, const std::string& page, std::ostream& out, std::ostream& err) {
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
    // Status 1 is for a page that cannot be written; input that cannot be read or used gives 2.
    if (!writeReplayPage(games, page, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Replay of " << records.size() << (records.size() == 1 ? " game" : " games") << " in " << page << "\n";
    return 0;
}

}  // namespace Pebblon::Referee
