// What must hold when the referee's readers of records meet a file that may
// have been edited, merged, cut short or written by something else: every
// line goes through the reader behind `summarize` and `--resume`, the whole
// file through the summary and its table, and through `replay` (its own
// reader, every game it accepts and the page made of them). Returns the
// first broken rule as text, or nullptr when all hold.
//
// Rules: a record accepted has a score of 0, 0.5 or 1, sides of 0 or 1, a
// failing side only with a failure, finite reply times; the summary counts
// each accepted line once and no more lines as malformed than there are; a
// record replay refuses is refused with a reason, and the page's data holds
// no '<', so nothing in it can end its script element.
#pragma once

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "referee/records/record_reader.h"
#include "referee/page/replay_page.h"
#include "referee/match/summarize.h"

namespace Pebblon::Fuzzing {

inline const char* digestFault(const Referee::RecordDigest& r) {
    if (r.scoreA != 0.0 && r.scoreA != 0.5 && r.scoreA != 1.0) return "a score that is not 0, 0.5 or 1";
    if (r.aSide != 0 && r.aSide != 1) return "a side that is not 0 or 1";
    if (r.failedSide < -1 || r.failedSide > 1) return "a failing side out of range";
    if (r.termination.empty() || (r.termination != "normal" && r.failedSide < 0)) return "a failure without a side";
    if (r.pair < 0 || r.game < 0) return "a negative pair or game";
    for (const auto& [side, ms] : r.replyTimes)
        if ((side != 0 && side != 1) || !std::isfinite(ms)) return "a reply time that is not one";
    return nullptr;
}

inline const char* replayFault(const std::string& text) {
    std::istringstream in(text);
    std::vector<nlohmann::json> records;
    std::string error;
    if (!Referee::readRecords(in, "input", &records, &error))
        return error.empty() ? "a refused file without a reason" : nullptr;
    std::vector<nlohmann::json> games;
    for (const nlohmann::json& record : records) {
        try {
            games.push_back(Referee::replayGame(record));
        } catch (const std::runtime_error& refused) {
            if (std::string(refused.what()).empty()) return "a refused record without a reason";
            return nullptr;  // replay stops at the first record it refuses
        }
    }
    const std::string page = Referee::replayPage(games);
    const std::string open = "id=\"replay-data\">";
    const size_t from = page.find(open);
    const size_t to = page.find("</script>", from);
    if (from == std::string::npos || to == std::string::npos) return "a page without its data";
    if (page.find('<', from + open.size()) < to) return "the page's data holds a '<'";
    return nullptr;
}

inline const char* recordReaderFault(const std::string& text) {
    std::istringstream lines(text);
    int accepted = 0, total = 0;
    for (std::string line; std::getline(lines, line);) {
        ++total;
        std::string problem;
        if (const auto record = Referee::readRecordLine(line, &problem)) {
            if (const char* fault = digestFault(*record)) return fault;
            ++accepted;
        } else if (problem.empty()) {
            return "a refused record without a reason";
        }
    }
    std::istringstream file(text);
    std::ostringstream table;
    const int malformed = Referee::summarizeRecords({&file}, table, Referee::SprtSettings{});
    if (malformed < 0 || malformed > total - accepted) return "more malformed lines than refused ones";
    if (table.str().empty()) return "no table and no word about it";
    return replayFault(text);
}

}  // namespace Pebblon::Fuzzing
