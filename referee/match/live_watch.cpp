/*
 * Words the line that tells a user where to watch a hosted game, and tests a port by starting a
 * real host on it for a moment.
 */
#include "referee/match/live_watch.h"

#include "referee/protocol/http/http_host.h"

namespace Pebblon::Referee {

std::string watchLine(const std::string& hostUrl, const std::string& matchId, int game, bool pinnedPort) {
    const std::string gamePage = hostUrl + "/watch/" + matchId;
    // Games count from 0 inside and from 1 in print: game 4 reads "game 5".
    const std::string number = std::to_string(game + 1);
    if (pinnedPort)
        return "Watch live: " + hostUrl + "/watch (follows the match; game " + number + " alone: " + gamePage + ")";
    return "Watch live: " + gamePage + " (game " + number +
           "; --http-port N keeps one address that follows the whole match)";
}

bool portBindable(int port, std::string* problem) {
    HttpHostSettings settings;
    settings.port = port;
    HttpHost probe(settings);
    return probe.start(problem);  // the probe stops as it goes
}

}  // namespace Pebblon::Referee
