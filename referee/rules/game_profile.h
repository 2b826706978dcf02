// What game is played: the physics that moves the stones, the rules that
// protect guards, and the protocol the engines speak. Each is a value chosen
// on the command line; the defaults are the referee's original game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {

// How many shots of an end the free guard zone protects: four or five.
enum class RuleSet { FourRock, FiveRock };

// `text`: NUL-terminated lines on standard input and output. `json`: JSON
// lines over TCP, one port per team, as the newer servers speak.
enum class Protocol { Text, Json };

struct GameProfile {
    PhysicsModel physics = PhysicsModel::Classic;
    RuleSet rules = RuleSet::FourRock;
};

inline int protectedShotCount(RuleSet rules) { return rules == RuleSet::FiveRock ? 5 : 4; }

const char* physicsName(PhysicsModel physics);
const char* rulesName(RuleSet rules);
const char* protocolName(Protocol protocol);
std::optional<PhysicsModel> physicsFromName(std::string_view name);
std::optional<RuleSet> rulesFromName(std::string_view name);
std::optional<Protocol> protocolFromName(std::string_view name);

}  // namespace Pebblon::Referee
