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
#include "referee/protocol/http/http_seats.h"
#include "referee/protocol/seat_programs.h"
#include "referee/rules/start_position.h"

namespace Pebblon::Referee {

// How each engine ended after the game (none for a built-in side).
using EngineExits = std::array<std::optional<ExitState>, 2>;

// Team0 throws first in the first end: game side 0. `exits`, when given,
// receives how each engine ended once its grace was over.
GameRecord playHttpGame(const std::array<std::string, 2>& playerArgs, const std::array<std::string, 2>& names,
                        const GameSettings& settings, const PlayerSettings& player, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start = std::nullopt,
                        const HostedGameHooks& hooks = {}, EngineExits* exits = nullptr);

// The rule's name in a match body: fgz_rule, no_tick_rule or modified_fgz_rule.
const char* httpRuleName(RuleSet rule);

}  // namespace Pebblon::Referee
