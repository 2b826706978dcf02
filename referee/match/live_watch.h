// Where a user watches the games of an HTTP match live: the line the runner
// prints as each game is hosted, and the check, before each game, that a
// pinned port is the runner's to bind.
#pragma once

#include <string>

namespace Pebblon::Referee {

// "Watch live: URL (...)" for game `game` (from 0) hosted at `hostUrl`. With
// a pinned port the URL is the page that follows the match from game to
// game, the same on every line; without, the game's own page.
std::string watchLine(const std::string& hostUrl, const std::string& matchId, int game, bool pinnedPort);

// True when 127.0.0.1:`port` can be bound now; else why not.
bool portBindable(int port, std::string* problem);

}  // namespace Pebblon::Referee
