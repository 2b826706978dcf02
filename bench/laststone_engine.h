// Asks an engine of the line protocol for its last shot in a suite position:
// the engine is started once, then each position is the last end of a new
// two-end game, told as the referee tells a game started from a situation
// (the first end as past, with the score that leaves the hammer behind).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "referee/protocol/text/player.h"

namespace Pebblon::LastStone {

class Engine {
public:
    // False with `problem` set when the engine does not start or answer ISREADY.
    bool start(const std::string& command, const std::string& stderrPath, std::string* problem);
    // The engine's shot with `clockMs` on both clocks; nothing when it fails
    // to answer in time or answers something other than a shot.
    std::optional<Referee::Shot> lastShot(const Referee::EndStones& stones, int hammerTrailsBy, int64_t clockMs,
                                          std::string* problem);
    void stop();

private:
    std::unique_ptr<Referee::Player> player_;
};

}  // namespace Pebblon::LastStone
