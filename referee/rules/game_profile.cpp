#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

const char* physicsName(PhysicsModel physics) { return physics == PhysicsModel::Fcv1 ? "fcv1" : "classic"; }
const char* rulesName(RuleSet rules) { return rules == RuleSet::FiveRock ? "five-rock" : "four-rock"; }
const char* protocolName(Protocol protocol) { return protocol == Protocol::Json ? "json" : "text"; }

std::optional<PhysicsModel> physicsFromName(std::string_view name) {
    if (name == "classic") return PhysicsModel::Classic;
    if (name == "fcv1") return PhysicsModel::Fcv1;
    return std::nullopt;
}

std::optional<RuleSet> rulesFromName(std::string_view name) {
    if (name == "four-rock") return RuleSet::FourRock;
    if (name == "five-rock") return RuleSet::FiveRock;
    return std::nullopt;
}

std::optional<Protocol> protocolFromName(std::string_view name) {
    if (name == "text") return Protocol::Text;
    if (name == "json") return Protocol::Json;
    return std::nullopt;
}

}  // namespace Pebblon::Referee
