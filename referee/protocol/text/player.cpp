/*
 * Chooses the kind of player by exact comparison of its argument. Anything but the two built-in
 * names becomes the command of an ExternalPlayer, so a misspelt built-in name only fails once the
 * game starts it.
 */
#include "referee/protocol/text/player.h"

#include "referee/protocol/text/builtin_text_players.h"
#include "referee/protocol/text/external_player.h"

namespace Pebblon::Referee {

std::unique_ptr<Player> makePlayer(const std::string& playerArg, const std::string& name,
                                   const PlayerSettings& settings, const GameProfile& profile) {
    if (playerArg == "builtin:greedy") return std::make_unique<GreedyPlayer>(name, profile);
    if (playerArg == "builtin:draw") return std::make_unique<DrawPlayer>(name, profile);
    return std::make_unique<ExternalPlayer>(playerArg, name, settings);
}

}  // namespace Pebblon::Referee
