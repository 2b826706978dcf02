// Baseline opponents that live inside the referee and share nothing with the
// player under test: how they choose a shot, aimed and judged with the
// game's physics and rules. Each protocol seats them through its own
// messages (`protocol/text/builtin_text_players.h`, `protocol/json/builtin_json_seat.h`),
// so a game treats them like any other player.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "referee/physics/sheet_geometry.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

// The shot a built-in player ("builtin:greedy" or "builtin:draw") chooses for
// `stones` at shot `shotIndex` of an end (even: the side throwing first);
// nothing for another name.
std::optional<Shot> builtinShot(const std::string& playerArg, const GameProfile& profile, const EndStones& stones,
                                int shotIndex);

// `builtin:draw`: always a tee draw with the spin that curls towards +x.
Shot teeDraw(PhysicsModel physics);

// `builtin:greedy`: tries a few draws and takeouts without noise and plays
// the one that leaves the best score for it if the end stopped there.
Shot greedyShot(const GameProfile& profile, const EndStones& stones, int shotIndex);
std::vector<Shot> greedyCandidates(const EndStones& stones, int shotIndex, PhysicsModel physics);
// Score for the side playing `shotIndex`, with a tie-break for the stone nearest the tee.
double greedyValue(const EndStones& stones, int shotIndex, PhysicsModel physics);

}  // namespace Pebblon::Referee
