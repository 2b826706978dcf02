// The conversation of a game as its record keeps it: every message to a side
// (or to both) and from a side, stamped with the time since the game began.
#pragma once

#include <string>
#include <vector>

#include "referee/process/child_process.h"

#include "referee/game/game.h"

namespace Pebblon::Referee {

class GameLog {
public:
    GameLog(std::vector<MessageRecord>& messages, Clock::time_point began) : messages_(messages), began_(began) {}

    // `side` is a game side, or -1 for a message to both; `length` the bytes
    // a side wrote when `text` keeps only the start of them.
    void add(int side, bool fromPlayer, std::string text, size_t length = 0) {
        const double atMs = std::chrono::duration<double, std::milli>(Clock::now() - began_).count();
        messages_.push_back({atMs, side, fromPlayer, std::move(text), length});
    }

private:
    std::vector<MessageRecord>& messages_;
    Clock::time_point began_;
};

}  // namespace Pebblon::Referee
