// What game is played: the physics that moves the stones, the rules that
// protect guards, and the protocol the engines speak. Each is a value chosen
// on the command line; the defaults are the referee's original game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Pebblon::Referee {

// `classic`: constant deceleration and curl, the referee's original ice.
// `fcv1`: the newer tournament servers' model (the name they send for it),
// with their sheet lines, removals and free guard zone.
enum class PhysicsModel { Classic, Fcv1 };

// How many shots of an end the free guard zone protects: four or five.
enum class RuleSet { FourRock, FiveRock };

// `text`: NUL-terminated lines on standard input and output. `json`: JSON
// lines over TCP, one port per team, as the newer servers speak.
enum class Protocol { Text, Json };

struct GameProfile {
    PhysicsModel physics = PhysicsModel::Classic;
    RuleSet rules = RuleSet::FourRock;
};

// The execution noise of the newer servers (`normal_dist`): the asked speed
// is capped at `maxSpeed`, then Gaussian noise is added to the speed and the
// direction of the throw.
struct ServerNoiseSettings {
    double maxSpeed = 4.0;       // m/s
    double speedSigma = 0.0076;  // m/s
    double angleSigma = 0.0018;  // rad
};

inline int protectedShotCount(RuleSet rules) { return rules == RuleSet::FiveRock ? 5 : 4; }

const char* physicsName(PhysicsModel physics);
const char* rulesName(RuleSet rules);
const char* protocolName(Protocol protocol);
std::optional<PhysicsModel> physicsFromName(std::string_view name);
std::optional<RuleSet> rulesFromName(std::string_view name);
std::optional<Protocol> protocolFromName(std::string_view name);

}  // namespace Pebblon::Referee
