// Before a match: each external player is started once and asked ISREADY,
// so that a command that does not exist or a player that never answers stops
// the match at once instead of losing every game of it.
#pragma once

#include <optional>
#include <string>

#include "referee/protocol/json/json_seat.h"
#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {

// The first lines of a player's standard error, joined with " | ", for one-line
// error messages; empty when the file is missing or empty.
std::string firstStderrLines(const std::string& path);

// Starts the player, asks ISREADY and ends it again. Returns nothing when it
// answered READYOK in time, otherwise what went wrong (with the first lines of
// its standard error). `stderrPath` may be empty: a temporary file is used.
std::optional<std::string> checkReady(Player& player, std::chrono::milliseconds readyTimeout,
                                      const std::string& stderrPath);

// The same for an engine of the JSON protocol: started, connected and asked
// `dc`, which it must answer with `dc_ok` in time.
std::optional<std::string> checkJsonReady(JsonSeat& seat, std::chrono::milliseconds readyTimeout,
                                          const std::string& stderrPath);

}  // namespace Pebblon::Referee
