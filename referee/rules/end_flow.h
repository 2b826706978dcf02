// What follows a scored end, for every protocol: who holds the hammer in the
// next end, and whether the game is over. The side that scores gives up the
// hammer (a blank end leaves it); the game is decided by the total once the
// regular ends are played and the score is not tied, or drawn when still
// tied after the last end allowed.
#pragma once

#include <array>

namespace Pebblon::Referee {

// The hammer of the next end; `scoringSide` is -1 for a blank end.
// The last end a game may reach (from 0), as the servers play them; still
// tied after it, the game is a draw.
inline constexpr int LAST_END_ALLOWED = 255;

inline int hammerAfterEnd(int hammer, int scoringSide) { return scoringSide < 0 ? hammer : 1 - scoringSide; }

struct EndsToPlay {
    int regular = 10;            // ends scheduled
    int lastEnd = 10;            // the last end that may be played (from 0); tied after it, a draw
    bool everyExtraEnd = false;  // play every end up to `lastEnd`, tied or not (a test, not a server's rule)
};

struct AfterEnd {
    bool over = false;
    int winner = -1;  // once over: the side with the greater total, -1 for a draw
};

// After end `end` (from 0) with the game's `totals` by side, extra ends included.
inline AfterEnd afterEnd(int end, const std::array<int, 2>& totals, const EndsToPlay& ends) {
    const bool decided =
        end + 1 >= ends.regular && totals[0] != totals[1] && (!ends.everyExtraEnd || end >= ends.lastEnd);
    if (decided) return {true, totals[0] > totals[1] ? 0 : 1};
    if (end >= ends.lastEnd) return {true, -1};
    return {};
}

}  // namespace Pebblon::Referee
