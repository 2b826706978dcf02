// What must hold for the match record whatever the server sent, starting from
// the zero record of process start. Each check returns the first broken rule
// as text, or nullptr when the record is sound.
#pragma once

#include <cstdint>
#include <limits>

#include "client/text/client_field.h"

namespace Pebblon::Fuzzing {

inline constexpr int RECORDED_END_COUNT = 16;

inline bool isBit(int32_t v) { return v == 0 || v == 1; }

// Rules that hold at every moment the loop hands control to the engine and
// after it returns.
inline const char* recordFault(const ClientField& f) {
    for (int side = 0; side < 2; ++side) {
        if (f.wins[side] < 0 || f.losses[side] < 0 || f.draws[side][0] < 0 || f.draws[side][1] < 0)
            return "a game counter is negative";
        if (f.totalScore[side] < 0) return "a total score is negative";
        if (!isBit(f.hammer[side])) return "a hammer flag is neither 0 nor 1";
    }
    if (f.mySide < -1 || f.mySide > 1) return "mySide is outside -1..1";
    if (!isBit(f.myHammer)) return "myHammer is neither 0 nor 1";
    if (f.hammer[0] == 1 && f.hammer[1] == 1) return "both sides hold the hammer";

    // Every non-zero end cell is the last score of that end and was added to
    // the side's total once since the record was last cleared, so the cells
    // never add up to more than the total (unless the total saturated).
    int64_t cellSum[2] = {0, 0};
    for (int e = 0; e < RECORDED_END_COUNT; ++e) {
        if (f.scoreByEnd[e][0] < 0 || f.scoreByEnd[e][1] < 0) return "an end score is negative";
        if (f.scoreByEnd[e][0] != 0 && f.scoreByEnd[e][1] != 0) return "both sides scored in one end";
        cellSum[0] += f.scoreByEnd[e][0];
        cellSum[1] += f.scoreByEnd[e][1];
    }
    constexpr int32_t saturated = std::numeric_limits<int32_t>::max();
    for (int side = 0; side < 2; ++side)
        if (cellSum[side] > f.totalScore[side] && f.totalScore[side] != saturated)
            return "the end scores add up to more than the total";

    // The balance is side 0's lead; exact while no sum came near the limits.
    const int64_t both = int64_t{f.totalScore[0]} + f.totalScore[1];
    if (both < saturated && f.scoreBalance != f.totalScore[0] - f.totalScore[1])
        return "the score balance is not the difference of the totals";
    return nullptr;
}

// Rules for the record the move decision is handed at "GO".
inline const char* recordFaultAtGo(const ClientField& f) {
    if (const char* fault = recordFault(f)) return fault;
    if (f.mySide != 0 && f.mySide != 1) return "GO reached the decision without a side";
    if (f.timeLeft[0] == 0 || f.timeLeft[1] == 0) return "a time of 0 reached the decision instead of -1";
    return nullptr;
}

// Game counters only ever grow.
inline const char* countersShrank(const ClientField& before, const ClientField& after) {
    for (int side = 0; side < 2; ++side)
        if (after.wins[side] < before.wins[side] || after.losses[side] < before.losses[side] ||
            after.draws[side][0] < before.draws[side][0] || after.draws[side][1] < before.draws[side][1])
            return "a game counter went down";
    return nullptr;
}

inline int64_t gamesCounted(const ClientField& f) {
    int64_t n = 0;
    for (int side = 0; side < 2; ++side)
        n += int64_t{f.wins[side]} + f.losses[side] + f.draws[side][0] + f.draws[side][1];
    return n;
}

}  // namespace Pebblon::Fuzzing
