/*
 * Turns recorded games into a single replay page. runReplay first asks whether the page may be
 * written, then gathers the records of the files, in order, into one list, converts each record,
 * and writes last, so a refused target or a bad record ends the run before writeReplayPage is
 * reached.
 */
#include "referee/cli/replay_command.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "referee/page/page_target.h"
#include "referee/page/replay_page.h"

namespace Pebblon::Referee {

int runReplay(const ReplaySettings& settings, std::ostream& out, std::ostream& err) {
    const std::string& page = settings.page;
    std::vector<nlohmann::json> records;
    std::string error;
    if (!pageMayReplace(page, settings.files, settings.force, &error)) {
        err << error << "\n";
        return 2;
    }
    for (const std::string& file : settings.files) {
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
    for (size_t i = 0; i < records.size(); ++i) {
        try {
            games.push_back(replayGame(records[i]));
        } catch (const std::runtime_error& e) {
            // The number runs on across the files: after a first file with three records, the
            // first record of the second is reported as record 4.
            err << "record " << i + 1 << " of " << records.size() << ": " << e.what() << "\n";
            return 2;
        }
    }
    // A failed write returns 1, while the failures above return 2.
    if (!writeReplayPage(games, page, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Replay of " << records.size() << (records.size() == 1 ? " game" : " games") << " in " << page << "\n";
    return 0;
}

}  // namespace Pebblon::Referee
