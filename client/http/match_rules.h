// The rules of a match on an HTTP server, from its description
// (`GET /matches/{id}`): the protection rule its `applied_rule` names, under
// either revision's name, played with these servers' protected shots and
// lines; or mixed doubles, whose game mode brings its own rule. A rule this player does not play, or cannot tell, is
// refused with the reason rather than guessed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/json/json_fields.h"
#include "physics/game_rules.h"

namespace Pebblon::Http {

// The rule a name stands for: the standard games' `fgz_rule` (older:
// `five_rock_rule`) or `no_tick_rule`, or mixed doubles' `modified_fgz_rule`
// (older: `modified_fgz`); nothing for any other name.
std::optional<ProtectionRule> ruleNamed(std::string_view name);

struct MatchRules {
    std::optional<GameRules> rules;  // set when this player can play the match
    std::string refusal;             // why not, otherwise
};

// `stated` is the rule the user gave for the match (`--rule`): it is needed
// when the description names the rule by number only, as the newest
// revision does, and must agree with a rule named by its name.
MatchRules rulesOfMatch(const Json& match, std::optional<ProtectionRule> stated);

}  // namespace Pebblon::Http
