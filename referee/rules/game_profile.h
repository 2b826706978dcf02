// What game is played: the physics that moves the stones, the rules that
// protect guards, and the protocol the engines speak. Each is a value chosen
// on the command line; the defaults are the referee's original game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {

// Which stones the first shots of an end may not remove. FourRock and
// FiveRock: the free guard zone protects the opponent's guards during the
// first four or five shots. The HTTP servers' rules, each for the first five
// shots and with those servers' sheet lines: Fgz (`fgz_rule`) protects either
// side's stones in front of the tee line and outside the house; NoTick
// (`no_tick_rule`) keeps either side's stones on the centre line between the
// hog line and the house on it and in play. ModifiedFgz (`modified_fgz_rule`,
// mixed doubles only): every stone in play is protected during the first
// three deliveries.
enum class RuleSet { FourRock, FiveRock, Fgz, NoTick, ModifiedFgz };

// The game of an end. Standard: sixteen deliveries, alternating. Mixed
// doubles (the newest servers' second game): each side has one stone placed
// before the end and five deliveries, and the end begins with a setup call
// (rules/mixed_doubles.h).
enum class GameMode { Standard, MixedDoubles };

// `text`: NUL-terminated lines on standard input and output. `json`: JSON
// lines over TCP, one port per team, as the newer servers speak. `http`: the
// newest servers' HTTP API with an event stream, hosted by the runner.
enum class Protocol { Text, Json, Http };

struct GameProfile {
    PhysicsModel physics = PhysicsModel::Classic;
    RuleSet rules = RuleSet::FourRock;
    GameMode mode = GameMode::Standard;
    int positionedStonesPattern = 0;  // mixed doubles: where the placed stones go, 0 to 5
};

// Stones delivered in an end: sixteen, or ten in mixed doubles.
inline constexpr int MIXED_DOUBLES_DELIVERIES = 10;
inline int deliveriesPerEnd(const GameProfile& profile) {
    return profile.mode == GameMode::MixedDoubles ? MIXED_DOUBLES_DELIVERIES : STONES_PER_END;
}

inline int protectedShotCount(RuleSet rules) {
    switch (rules) {
        case RuleSet::FourRock: return 4;
        case RuleSet::ModifiedFgz: return 3;
        default: return 5;
    }
}
// The HTTP servers' rules are played on those servers' sheet lines.
inline bool httpServersRule(RuleSet rules) {
    return rules == RuleSet::Fgz || rules == RuleSet::NoTick || rules == RuleSet::ModifiedFgz;
}

const char* physicsName(PhysicsModel physics);
const char* rulesName(RuleSet rules);
const char* protocolName(Protocol protocol);
const char* gameModeName(GameMode mode);
std::optional<GameMode> gameModeFromName(std::string_view name);
std::optional<PhysicsModel> physicsFromName(std::string_view name);
std::optional<RuleSet> rulesFromName(std::string_view name);
std::optional<Protocol> protocolFromName(std::string_view name);

}  // namespace Pebblon::Referee
