// Reading back the part of a game record that a match's table is built from.
// Records come from files that may have been edited, merged or cut short, so
// every field is checked for its type and range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pebblon::Referee {

struct RecordDigest {
    int game = 0;
    int pair = 0;
    std::string engineA, engineB;
    int aSide = 0;
    double scoreA = 0.0;                              // 0, 0.5 or 1
    std::string termination;                          // "normal" or the reason
    int failedSide = -1;                              // game side
    std::optional<uint64_t> matchSeed;                // absent in records of the first format
    bool aHadFirstHammer = false;                     // A threw last in the first end
    std::vector<std::pair<int, double>> replyTimes;   // (game side, think_ms) per shot
    std::string gameKind = "text classic four-rock";  // protocol, physics and rules played
};

// Reads one record line; on failure returns nothing and says why.
std::optional<RecordDigest> readRecordLine(std::string_view line, std::string* problem);

}  // namespace Pebblon::Referee
