/*
 * Turns JSON bodies and query strings into typed values, or into a refusal that carries a status
 * and a JSON detail. A reader that fails returns an empty optional and has filled the refusal,
 * which must not be null; on success the refusal stays untouched. The body readers share one path:
 * parse to an object, check the fields in turn, stop at the first that does not fit. Nothing is
 * kept between calls.
 */
#include "referee/protocol/http/http_requests.h"

#include <cmath>

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

// Patterns count from 0. The refusal below spells the bound out as 5 and does not follow this
// constant.
constexpr int MOST_POSITIONED_STONES_PATTERN = POSITIONED_STONES_PATTERNS - 1;

// Parses with exceptions off, so malformed text comes back as a discarded value instead of a
// throw. Arrays, strings and numbers are refused too, because the readers call value() on the
// result, which throws on anything but an object.
std::optional<Json> parsed(const std::string& body, HttpRefusal* refusal) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *refusal = schemaRefusal("body", "", "the body must be a JSON object");
        return std::nullopt;
    }
    return j;
}

// The type test must come first, since get<double>() throws on a string or null.
bool finiteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A required number; false with the refusal when missing or not a finite number.
bool readNumber(const Json& body, const char* key, double* out, HttpRefusal* refusal) {
    // contains() guards the lookup: operator[] on a const object with a missing key is undefined
    // behaviour.
    if (!body.contains(key) || !finiteNumber(body[key])) {
        *refusal = schemaRefusal("body", key, "a finite number is required");
        return false;
    }
    *out = body[key].get<double>();
    return true;
}

// Empty for the mixed doubles names as well as for unknown ones, so a caller has to ask
// mixedDoublesName too before it calls a rule unknown.
std::optional<RuleSet> standardRule(const std::string& name) {
    if (name == "fgz_rule" || name == "five_rock_rule") return RuleSet::Fgz;
    if (name == "no_tick_rule") return RuleSet::NoTick;
    return std::nullopt;
}

bool mixedDoublesName(const std::string& name) {
    return name == "mixed_doubles" || name == "mix_doubles" || name == "modified_fgz_rule" || name == "modified_fgz";
}

}  // namespace

// An empty key leaves the place alone in loc: "body" with "team_name" gives ["body","team_name"],
// "body" with "" gives ["body"].
HttpRefusal schemaRefusal(const std::string& where, const std::string& key, const std::string& message) {
    Json location = Json::array({where});
    if (!key.empty()) location.push_back(key);
    return {422, Json::array({{{"loc", location}, {"msg", message}, {"type", "value_error"}}})};
}

// The 422 checks all run before the 400 and 404 ones, so a body with a missing time_limit and an
// unknown simulator gets 422. A new field's type check belongs before the first 400.
std::optional<MatchTerms> matchTermsFromBody(const std::string& body, HttpRefusal* refusal) {
    const std::optional<Json> j = parsed(body, refusal);
    if (!j) return std::nullopt;
    MatchTerms terms;
    // A missing key reads as null, so the type test below refuses absent and mistyped values
    // alike.
    const Json mode = j->value("game_mode", Json());
    const Json rule = j->value("applied_rule", Json());
    if (!mode.is_string() || !(mode == "standard" || mixedDoublesName(mode.get<std::string>()))) {
        *refusal = schemaRefusal("body", "game_mode", "standard or mixed_doubles");
        return std::nullopt;
    }
    if (!rule.is_string() || !(standardRule(rule.get<std::string>()) || mixedDoublesName(rule.get<std::string>()))) {
        *refusal = schemaRefusal("body", "applied_rule", "fgz_rule, no_tick_rule or modified_fgz_rule");
        return std::nullopt;
    }
    if (!readNumber(*j, "time_limit", &terms.timeLimit, refusal) ||
        !readNumber(*j, "extra_end_time_limit", &terms.extraEndTimeLimit, refusal))
        return std::nullopt;
    const Json ends = j->value("standard_end_count", Json());
    // Read as 64 bits before the range check: as an int, 4294967297 could wrap to 1 and pass. A
    // count written 8.0 is a float and is refused.
    if (!ends.is_number_integer() || ends.get<int64_t>() < 1 || ends.get<int64_t>() > 100) {
        *refusal = schemaRefusal("body", "standard_end_count", "an integer from 1 to 100 is required");
        return std::nullopt;
    }
    terms.ends = ends.get<int>();
    if (terms.timeLimit < 0.0 || terms.extraEndTimeLimit < 0.0) {
        *refusal = schemaRefusal("body", "time_limit", "a time limit may not be negative");
        return std::nullopt;
    }
    const Json pattern = j->value("positioned_stones_pattern", Json(0));
    if (!pattern.is_number_integer()) {
        *refusal = schemaRefusal("body", "positioned_stones_pattern", "an integer is required");
        return std::nullopt;
    }
    if (pattern.get<int64_t>() < 0 || pattern.get<int64_t>() > MOST_POSITIONED_STONES_PATTERN) {
        *refusal = {400, Json("positioned_stones_pattern must be between 0 and 5.")};
        return std::nullopt;
    }
    const Json simulator = j->value("simulator", Json::object());
    if (!simulator.is_object() || simulator.value("simulator_name", Json()) != "fcv1") {
        *refusal = {404, Json("Simulator not found.")};
        return std::nullopt;
    }
    // The mode has passed its check, so anything but standard is a mixed doubles name here.
    // Standard with modified_fgz_rule is a mismatch, and so is mixed_doubles with fgz_rule.
    const bool mixedMode = mode != "standard", mixedRule = mixedDoublesName(rule.get<std::string>());
    if (mixedMode != mixedRule) {
        *refusal = {400, Json("applied_rule " + rule.get<std::string>() + " does not fit game_mode " +
                              mode.get<std::string>() + ".")};
        return std::nullopt;
    }
    if (mixedMode) {
        terms.mode = GameMode::MixedDoubles;
        terms.rule = RuleSet::ModifiedFgz;
        terms.positionedStonesPattern = pattern.get<int>();
    } else {
        // Has a value here: the rule passed the name check above, and the mismatch test ruled out
        // the mixed doubles names.
        terms.rule = *standardRule(rule.get<std::string>());
    }
    // The match and tournament names are optional, and one of the wrong type is dropped rather
    // than refused.
    if (j->value("match_name", Json()).is_string()) terms.name = (*j)["match_name"].get<std::string>();
    const Json tournament = j->value("tournament", Json());
    if (tournament.is_object() && tournament.value("tournament_name", Json()).is_string())
        terms.tournament = tournament["tournament_name"].get<std::string>();
    return terms;
}

std::optional<TeamConfig> teamConfigFromBody(const std::string& body, HttpRefusal* refusal) {
    const std::optional<Json> j = parsed(body, refusal);
    if (!j) return std::nullopt;
    TeamConfig config;
    const Json defaults = j->value("use_default_config", Json());
    const Json name = j->value("team_name", Json());
    if (!defaults.is_boolean()) {
        *refusal = schemaRefusal("body", "use_default_config", "a boolean is required");
        return std::nullopt;
    }
    if (!name.is_string()) {
        *refusal = schemaRefusal("body", "team_name", "a string is required");
        return std::nullopt;
    }
    config.defaults = defaults.get<bool>();
    config.teamName = name.get<std::string>();
    for (int p = 0; p < HTTP_THROWERS; ++p) {
        const std::string key = "player" + std::to_string(p + 1);
        const Json player = j->value(key, Json());
        // With the default configuration the players sent are ignored.
        if (config.defaults) continue;
        ThrowerNoise& noise = config.throwers[static_cast<size_t>(p)];
        // readNumber writes straight into the config and fills a refusal for the single number;
        // the one below replaces it, so the client is told the player and not the field.
        if (!player.is_object() || !readNumber(player, "max_velocity", &noise.maxSpeed, refusal) ||
            !readNumber(player, "shot_std_dev", &noise.speedSigma, refusal) ||
            !readNumber(player, "angle_std_dev", &noise.angleSigma, refusal)) {
            *refusal = schemaRefusal("body", key, "max_velocity, shot_std_dev and angle_std_dev are required");
            return std::nullopt;
        }
        if (noise.maxSpeed < 0.0 || noise.speedSigma < 0.0 || noise.angleSigma < 0.0) {
            *refusal = schemaRefusal("body", key, "a speed limit or a deviation may not be negative");
            return std::nullopt;
        }
    }
    return config;
}

std::optional<int> teamFromQuery(const std::string& value, HttpRefusal* refusal) {
    if (value == "team0") return 0;
    if (value == "team1") return 1;
    *refusal = schemaRefusal("query", "expected_match_team_name", "team0 or team1");
    return std::nullopt;
}

std::optional<EndSetup> setupFromQuery(const std::string& value, HttpRefusal* refusal) {
    const std::optional<EndSetup> setup = endSetupFromName(value);
    if (!setup) *refusal = schemaRefusal("query", "request", "center_guard, center_house, pp_left or pp_right");
    return setup;
}

// Checks that the three numbers are finite and nothing more: negative or very large values pass
// through.
std::optional<WireShot> shotFromBody(const std::string& body, HttpRefusal* refusal) {
    const std::optional<Json> j = parsed(body, refusal);
    if (!j) return std::nullopt;
    WireShot shot;
    if (!readNumber(*j, "translational_velocity", &shot.speed, refusal) ||
        !readNumber(*j, "angular_velocity", &shot.spin, refusal) || !readNumber(*j, "shot_angle", &shot.angle, refusal))
        return std::nullopt;
    return shot;
}

}  // namespace Pebblon::Referee
