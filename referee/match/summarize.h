// Rebuilding the result table of a match from its game records, so that a
// match split into shards can be merged afterwards.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "referee/match/match_summary.h"
#include "referee/records/record_reader.h"

namespace Pebblon::Referee {

// Counts one game read back from its record.
void addRecordToSummary(const RecordDigest& record, MatchSummary& summary);

// Reads JSON-lines records from every stream; one table per pairing of engines.
// Returns the number of malformed lines (reported on `out`).
int summarizeRecords(const std::vector<std::istream*>& inputs, std::ostream& out,
                     const std::optional<SprtSettings>& sprt);

}  // namespace Pebblon::Referee
