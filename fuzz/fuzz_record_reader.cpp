// libFuzzer target: the records reader behind `summarize`, fed files that
// may have been edited, merged, cut short or written by something else. The
// input is the file; every line goes through the reader and the whole file
// through the summary and its table.
//
// Rules: a record accepted has a score of 0, 0.5 or 1, sides of 0 or 1, a
// failing side only with a failure, finite reply times; the summary counts
// each accepted line once and no more lines as malformed than there are.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "referee/record_reader.h"
#include "referee/summarize.h"

namespace {

using namespace Pebblon::Referee;

void fault(const char* rule) {
    std::fprintf(stderr, "record reader fault: %s\n", rule);
    std::abort();
}

void checkRecord(const RecordDigest& r) {
    if (r.scoreA != 0.0 && r.scoreA != 0.5 && r.scoreA != 1.0) fault("a score that is not 0, 0.5 or 1");
    if (r.aSide != 0 && r.aSide != 1) fault("a side that is not 0 or 1");
    if (r.failedSide < -1 || r.failedSide > 1) fault("a failing side out of range");
    if (r.termination.empty() || (r.termination != "normal" && r.failedSide < 0)) fault("a failure without a side");
    if (r.pair < 0 || r.game < 0) fault("a negative pair or game");
    for (const auto& [side, ms] : r.replyTimes)
        if ((side != 0 && side != 1) || !std::isfinite(ms)) fault("a reply time that is not one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    int accepted = 0, total = 0;
    for (std::string line; std::getline(lines, line);) {
        ++total;
        std::string problem;
        if (const auto record = readRecordLine(line, &problem)) {
            checkRecord(*record);
            ++accepted;
        } else if (problem.empty()) {
            fault("a refused record without a reason");
        }
    }
    std::istringstream file(text);
    std::ostringstream table;
    const int malformed = summarizeRecords({&file}, table, SprtSettings{});
    if (malformed < 0 || malformed > total - accepted) fault("more malformed lines than refused ones");
    if (table.str().empty()) fault("no table and no word about it");
    return 0;
}
