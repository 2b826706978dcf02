/*
 * Rebuilds match results from record lines and prints one table for each pairing of engines. Every
 * readable line is added to the summary of its two engine names, whichever stream it came from, so
 * a match spread over several inputs ends up in one table. Blank lines are passed over, and
 * unreadable ones are counted and reported after the tables.
 */
#include "referee/match/summarize.h"

#include <map>
#include <utility>

#include "referee/records/record_reader.h"

namespace Pebblon::Referee {

void addRecordToSummary(const RecordDigest& record, MatchSummary& summary) {
    const bool normal = record.termination == "normal";
    for (const auto& [side, thinkMs] : record.replyTimes) summary.noteReplyTime(side == record.aSide, thinkMs);
    summary.addGame(record.pair, record.scoreA, normal ? "" : record.termination,
                    !normal && record.failedSide == record.aSide, record.aHadFirstHammer);
}

int summarizeRecords(const std::vector<std::istream*>& inputs, std::ostream& out,
                     const std::optional<SprtSettings>& sprt) {
    // The key is ordered: X against Y and Y against X get separate tables, printed in order of
    // name, not of input.
    std::map<std::pair<std::string, std::string>, MatchSummary> summaries;
    int malformed = 0, cutShort = 0;
    for (std::istream* in : inputs) {
        std::string line;
        while (std::getline(*in, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::string problem;
            const auto record = readRecordLine(line, &problem);
            if (!record) {
                // A last line without its line end is a record cut short while
                // it was written: not the file's fault, so not an error.
                (in->eof() ? cutShort : malformed) += 1;
                continue;
            }
            // Builds a summary only for the first record of a pairing; later ones find the
            // existing entry.
            auto it = summaries.try_emplace({record->engineA, record->engineB}, record->engineA, record->engineB).first;
            addRecordToSummary(*record, it->second);
        }
    }
    bool first = true;
    for (const auto& [key, summary] : summaries) {
        if (!first) out << "\n";
        first = false;
        summary.printTable(out, sprt);
    }
    if (summaries.empty()) out << "no game records found\n";
    if (malformed) out << malformed << " malformed record line(s) skipped\n";
    if (cutShort) out << cutShort << " unfinished last line(s) skipped\n";
    // Lines cut short are reported above but left out of the result, so they alone still give 0.
    return malformed;
}

}  // namespace Pebblon::Referee
