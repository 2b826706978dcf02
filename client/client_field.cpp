#include "client/client_field.h"

#include <iostream>

#include "client/match_summary.h"

namespace Pebblon {

ClientField myField;

namespace {

// Defined right after myField so it is destroyed just before it, when the
// process ends: that moment is the end of the match record's life.
struct MatchSummaryAtExit {
    ~MatchSummaryAtExit() { writeMatchSummary(std::cerr, myField); }
};
MatchSummaryAtExit matchSummaryAtExit;

}  // namespace

}  // namespace Pebblon
