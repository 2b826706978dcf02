/*
 * Checks the server's greeting, reads the announced game into a setup and condenses that setup
 * into what the engine is prepared with. The session calls these steps in that order, and answers
 * that it is ready only after the last. Reading is strict: a field that is missing, of the wrong
 * kind or outside its accepted values throws, so the caller never receives a half-read setup.
 */
#include "client/json/json_setup.h"

#include <string>

#include "client/json/json_log_text.h"
#include "physics/fcv1/fcv1_tables.h"

namespace Pebblon {

namespace {

constexpr int KNOWN_MAJOR_VERSION = 1;
constexpr int LARGEST_VERSION_NUMBER = 1000000;
// Protected guards per end under each setting of `five_rock_rule`.
constexpr int FIVE_ROCK_PROTECTED_STONES = 5;
constexpr int FOUR_ROCK_PROTECTED_STONES = 4;

// The per-team value of a setting, in seconds: a finite number, not negative.
double perTeamSeconds(const Json& setting, const char* name, int team) {
    // The setting is an object keyed by team, so team 1 of thinking_time is read from
    // is_ready.game.setting.thinking_time.team1.
    const std::string where = std::string("is_ready.game.setting.") + name;
    const double s = finiteNumber(member(setting, name, "is_ready.game.setting"), TEAM_NAMES[team], where);
    if (s < 0.0) throw ProtocolError(where + "." + TEAM_NAMES[team] + " must not be negative");
    return s;
}

// An identical thrower comes back with zeros and `noisy` false. The flag matters to engineGame: a
// maxSpeed of 0 then means that no cap was given, not a cap of zero.
ThrowerNoise readThrower(const Json& thrower, const std::string& where) {
    const std::string type = text(thrower, "type", where);
    if (type == "identical") return ThrowerNoise{};
    if (type != "normal_dist")
        throw ProtocolError(where + ".type " + quotedForLog(type) + " is not a kind of thrower this player knows");
    ThrowerNoise noise;
    noise.noisy = true;
    noise.maxSpeed = finiteNumber(thrower, "max_speed", where);
    noise.stddevSpeed = finiteNumber(thrower, "stddev_speed", where);
    noise.stddevAngle = finiteNumber(thrower, "stddev_angle", where);
    if (noise.maxSpeed <= 0.0 || noise.stddevSpeed < 0.0 || noise.stddevAngle < 0.0)
        throw ProtocolError(where + " has a speed cap that is not positive or a negative deviation");
    return noise;
}

}  // namespace

// Both numbers are read before the major one is judged, so a greeting without a valid minor number
// is refused even if its major number fits. Version 1.7 passes and 2.0 throws.
void checkGreeting(const Json& dc) {
    const int major = integerIn(member(dc, "version", ""), "major", "dc.version", 0, LARGEST_VERSION_NUMBER);
    const int minor = integerIn(member(dc, "version", ""), "minor", "dc.version", 0, LARGEST_VERSION_NUMBER);
    if (major != KNOWN_MAJOR_VERSION)
        throw ProtocolError("the server speaks protocol version " + std::to_string(major) + "." +
                            std::to_string(minor) + "; this player knows version 1.x only");
}

ServerGameSetup readGameSetup(const Json& isReady, std::optional<MotionModel> forcedModel) {
    ServerGameSetup setup;
    setup.team = teamIndex(isReady, "team", "is_ready");
    const Json& game = member(isReady, "game", "is_ready");

    const std::string rule = text(game, "rule", "is_ready.game");
    if (rule != "normal")
        throw ProtocolError("unknown rule " + quotedForLog(rule) + ": this player plays the \"normal\" rule");

    const Json& simulator = member(game, "simulator", "is_ready.game");
    const std::string type = text(simulator, "type", "is_ready.game.simulator");
    if (type != "fcv1")
        throw ProtocolError("unknown simulator " + quotedForLog(type) +
                            ": this player knows the \"fcv1\" simulator only");
    setup.secondsPerFrame = finiteNumber(simulator, "seconds_per_frame", "is_ready.game.simulator");

    const Json& setting = member(game, "setting", "is_ready.game");
    setup.maxEnd = integerIn(setting, "max_end", "is_ready.game.setting", 1, LAST_SERVER_END);
    const bool fiveRock = boolean(setting, "five_rock_rule", "is_ready.game.setting");
    for (int t = 0; t < 2; ++t) {
        setup.thinkingTimeS[t] = perTeamSeconds(setting, "thinking_time", t);
        setup.extraEndThinkingTimeS[t] = perTeamSeconds(setting, "extra_end_thinking_time", t);
    }

    const Json& players = member(game, "players", "is_ready.game");
    for (int t = 0; t < 2; ++t) {
        const std::string where = std::string("is_ready.game.players.") + TEAM_NAMES[t];
        const Json& team = member(players, TEAM_NAMES[t], "is_ready.game.players");
        // The size must be settled before team[p] is used, because indexing a const JSON array
        // past its end is undefined behaviour in this library.
        if (!team.is_array() || team.size() != THROWERS_PER_TEAM)
            throw ProtocolError(where + " must list " + std::to_string(THROWERS_PER_TEAM) + " throwers");
        for (int p = 0; p < THROWERS_PER_TEAM; ++p)
            setup.throwers[t][p] = readThrower(team[p], where + "[" + std::to_string(p) + "]");
    }

    setup.profile.rules.protectedStones = fiveRock ? FIVE_ROCK_PROTECTED_STONES : FOUR_ROCK_PROTECTED_STONES;
    // Forcing a model changes only the motion the player computes with. The simulator check above
    // has already run, so the server must announce fcv1 even when classic is forced.
    setup.profile.model = forcedModel.value_or(MotionModel::Fcv1);
    return setup;
}

EngineGame engineGame(const ServerGameSetup& setup) {
    // The zeros are the starting values of the sums below, to which each thrower adds a quarter of
    // its own figures.
    EngineGame game{setup.profile, Fcv1NoiseSettings{0.0, 0.0, 0.0}};
    for (const ThrowerNoise& thrower : setup.throwers[setup.team]) {
        game.fcv1Noise.stddevSpeed += thrower.stddevSpeed / THROWERS_PER_TEAM;
        game.fcv1Noise.stddevAngle += thrower.stddevAngle / THROWERS_PER_TEAM;
        // With caps of 4, 4 and 4 m/s and one identical thrower, adding that thrower's stored 0
        // would drag the mean down to 3, so the tables' top speed stands in for it.
        game.fcv1Noise.maxSpeed += (thrower.noisy ? thrower.maxSpeed : FCV1_TABLE_TOP_SPEED) / THROWERS_PER_TEAM;
    }
    return game;
}

}  // namespace Pebblon
