/*
 * Reads game records, one JSON object a line, from several streams and prints one result table for
 * each pairing of engines. Games are grouped across all inputs before anything is printed, so one
 * pairing may be spread over several files. Lines that cannot be used are counted and skipped, and
 * that count is the return value.
 */
#include "referee/summarize.h"

#include <map>
#include <utility>

#include "referee/json.h"

namespace Pebblon::Referee {

int summarizeRecords(const std::vector<std::istream*>& inputs, std::ostream& out,
                     const std::optional<SprtSettings>& sprt) {
    // The key is ordered: a against b and b against a get separate tables, printed in name order.
    std::map<std::pair<std::string, std::string>, MatchSummary> summaries;
    int malformed = 0;
    for (std::istream* in : inputs) {
        std::string line;
        while (std::getline(*in, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            JsonValue record;
            // Stays null when parsing fails, which ends the test below before it looks into the
            // record.
            const JsonValue* score = nullptr;
            if (parseJson(line, &record)) score = &record["score_a"];
            if (!score || score->kind != JsonValue::Kind::Number || record["engines"]["a"].kind != JsonValue::Kind::String ||
                record["pair"].kind != JsonValue::Kind::Number) {
                ++malformed;
                continue;
            }
            const std::string a = record["engines"]["a"].text;
            const std::string b = record["engines"]["b"].text;
            auto it = summaries.try_emplace({a, b}, a, b).first;
            const JsonValue& termination = record["termination"];
            const std::string reason = termination["reason"].text;
            const bool normal = reason.empty() || reason == "normal";
            // Sides are compared with a_side because engine a need not play the same side in each
            // game.
            const bool failedIsA = termination["side"].number == record["a_side"].number;
            for (const JsonValue& shot : record["shots"].items)
                it->second.noteReplyTime(shot["side"].number == record["a_side"].number, shot["think_ms"].number);
            it->second.addGame(static_cast<int>(record["pair"].number), score->number, normal ? "" : reason,
                               !normal && failedIsA);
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
    return malformed;
}

}  // namespace Pebblon::Referee
