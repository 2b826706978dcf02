/*
 * Translates the game's enum values to their text names and back. Each direction spells the names
 * out separately, so a new or changed name must be entered in both for a value to survive the
 * round trip. Unknown text gives nullopt and leaves the response to the caller, while the
 * value-to-name direction always returns a string literal, which needs no freeing.
 */
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

// Any value other than Fcv1 reads as classic, so a further model would need its own branch here.
const char* physicsName(PhysicsModel physics) { return physics == PhysicsModel::Fcv1 ? "fcv1" : "classic"; }
const char* rulesName(RuleSet rules) {
    switch (rules) {
        case RuleSet::FourRock: return "four-rock";
        case RuleSet::FiveRock: return "five-rock";
        case RuleSet::Fgz: return "fgz";
        case RuleSet::NoTick: return "no-tick";
        case RuleSet::ModifiedFgz: return "modified-fgz";
    }
    // Reached only by a value outside the enumerators.
    return "four-rock";
}

const char* protocolName(Protocol protocol) {
    switch (protocol) {
        case Protocol::Text: return "text";
        case Protocol::Json: return "json";
        case Protocol::Http: return "http";
    }
    return "text";
}

const char* gameModeName(GameMode mode) { return mode == GameMode::MixedDoubles ? "mixed-doubles" : "standard"; }

std::optional<GameMode> gameModeFromName(std::string_view name) {
    if (name == "standard") return GameMode::Standard;
    if (name == "mixed-doubles") return GameMode::MixedDoubles;
    return std::nullopt;
}

std::optional<PhysicsModel> physicsFromName(std::string_view name) {
    if (name == "classic") return PhysicsModel::Classic;
    if (name == "fcv1") return PhysicsModel::Fcv1;
    return std::nullopt;
}

// The match is exact, case included: "no-tick" is found, "No-Tick" and "no_tick" are not.
std::optional<RuleSet> rulesFromName(std::string_view name) {
    if (name == "four-rock") return RuleSet::FourRock;
    if (name == "five-rock") return RuleSet::FiveRock;
    if (name == "fgz") return RuleSet::Fgz;
    if (name == "no-tick") return RuleSet::NoTick;
    if (name == "modified-fgz") return RuleSet::ModifiedFgz;
    return std::nullopt;
}

std::optional<Protocol> protocolFromName(std::string_view name) {
    if (name == "text") return Protocol::Text;
    if (name == "json") return Protocol::Json;
    if (name == "http") return Protocol::Http;
    return std::nullopt;
}

}  // namespace Pebblon::Referee
