// One game of `--protocol http`: the runner hosts the newest servers' API on
// 127.0.0.1 for this game, makes an account per side (its password in a
// file only the runner's user can read), creates the match, starts each
// engine with its command's placeholders filled in (a built-in side plays
// inside the runner), plays the game and writes its record.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "referee/game/game.h"
#include "referee/protocol/http/hosted_game.h"

namespace Pebblon::Referee {

// Team0 throws first in the first end: game side 0.
GameRecord playHttpGame(const std::array<std::string, 2>& playerArgs, const std::array<std::string, 2>& names,
                        const GameSettings& settings, const PlayerSettings& player, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start = std::nullopt,
                        const HostedGameHooks& hooks = {});

// The rule's name in a match body: fgz_rule or no_tick_rule.
const char* httpRuleName(RuleSet rule);

}  // namespace Pebblon::Referee
