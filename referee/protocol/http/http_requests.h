// The bodies and queries of the calls that change a hosted game, read as
// the servers read them: a body that does not fit the schema is refused
// with 422 and a list of validation items; a body that fits but asks for
// what cannot be played is refused with the servers' status and words.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "referee/protocol/http/hosted_match.h"

namespace Pebblon::Referee {

// 422 with one validation item at `location` (e.g. "body", "translational_velocity").
HttpRefusal schemaRefusal(const std::string& where, const std::string& key, const std::string& message);

// `POST /matches`: the match's terms, a standard game or mixed doubles.
std::optional<MatchTerms> matchTermsFromBody(const std::string& body, HttpRefusal* refusal);

// `POST /store-team-config`: the team's configuration.
std::optional<TeamConfig> teamConfigFromBody(const std::string& body, HttpRefusal* refusal);

// `expected_match_team_name`: 0 or 1.
std::optional<int> teamFromQuery(const std::string& value, HttpRefusal* refusal);

// `POST /matches/{id}/end-setup`'s `request`: the setup asked for.
std::optional<EndSetup> setupFromQuery(const std::string& value, HttpRefusal* refusal);

// `POST /shots`: the shot.
std::optional<WireShot> shotFromBody(const std::string& body, HttpRefusal* refusal);

}  // namespace Pebblon::Referee
