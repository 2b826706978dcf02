/*
 * Turns a player spec into a player object, and a termination reason into a fixed lower-case word.
 */
#include "referee/player.h"

#include "referee/builtin_players.h"
#include "referee/external_player.h"

namespace Pebblon::Referee {

const char* terminationName(Termination reason) {
    switch (reason) {
        case Termination::Normal: return "normal";
        case Termination::Time: return "time";
        case Termination::Crash: return "crash";
        case Termination::Disconnect: return "disconnect";
        case Termination::Illegal: return "illegal";
    }
    return "unknown";
}

// The match is exact; keep these strings in step with the ones makePlayer tests.
bool isBuiltinSpec(const std::string& spec) { return spec == "builtin:greedy" || spec == "builtin:draw"; }

// Any other spec, even a misspelt "builtin:gredy", becomes an ExternalPlayer; the settings reach
// only that kind.
std::unique_ptr<Player> makePlayer(const std::string& spec, const std::string& name, const PlayerSettings& settings) {
    if (spec == "builtin:greedy") return std::make_unique<GreedyPlayer>(name);
    if (spec == "builtin:draw") return std::make_unique<DrawPlayer>(name);
    return std::make_unique<ExternalPlayer>(spec, name, settings);
}

}  // namespace Pebblon::Referee
