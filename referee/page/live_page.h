// The live page the runner's HTTP server hands a browser: the sheet and the
// score of a running match, drawn from its spectator stream as each state
// is stored. Served by the runner itself; it fetches only from there.
#pragma once

#include <string>

namespace Pebblon::Referee {

// The page for the match `matchId`; with an empty id, the page follows the
// runner's current game (`GET /current-match`) from one game to the next.
std::string livePage(const std::string& matchId);

}  // namespace Pebblon::Referee
