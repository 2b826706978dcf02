// Continuing a match that was stopped: which of its pairs are already
// complete in the records, so that only the rest is played.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "referee/records/record_reader.h"

namespace Pebblon::Referee {

struct ResumePoint {
    uint64_t seed = 0;
    std::set<int> completePairs;
    std::vector<std::string> kept;      // the record lines of the complete pairs, as they were
    std::vector<RecordDigest> games;    // the same records, read
    std::vector<std::string> setAside;  // records of unfinished pairs: kept aside, the pair is played again
};

struct ResumeExpectation {
    std::string engineA, engineB;
    std::optional<uint64_t> seed;  // given on the command line: must match the records
    int totalGames = 0;            // games in the whole match: a pair is complete when all of its are there
    std::string gameKind;          // protocol, physics and rules, as RecordDigest::gameKind
};

// Reads the whole lines of a stopped match's records; nothing, with the
// reason, when they belong to another match, hold a line that cannot be read
// or games beyond this match: a resume never drops a record it cannot place.
std::optional<ResumePoint> findResumePoint(const std::vector<std::string>& lines, const ResumeExpectation& expected,
                                           std::string* problem);

}  // namespace Pebblon::Referee
