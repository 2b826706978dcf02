// The game a server announces before it starts: the greeting (`dc`) and the
// game's rules, setting, simulator and throwers (`is_ready`), read into the
// profile the player is set up with.
#pragma once

#include <optional>

#include "client/json/json_fields.h"
#include "physics/game_profile.h"
#include "search/engine.h"

namespace Pebblon {

inline constexpr int THROWERS_PER_TEAM = 4;
// The servers number ends from 0 up to 255, extra ends included.
inline constexpr int LAST_SERVER_END = 255;

// How one thrower of a team misses: normal noise on the speed (after the cap)
// and on the direction, or none.
struct ThrowerNoise {
    bool noisy = false;
    double maxSpeed = 0.0;     // m/s
    double stddevSpeed = 0.0;  // m/s
    double stddevAngle = 0.0;  // rad
};

struct ServerGameSetup {
    int team = 0;    // ours: 0 for team0, 1 for team1
    int maxEnd = 0;  // regular ends; later ones are extra ends
    GameProfile profile;
    double thinkingTimeS[2] = {};          // per team, all the regular ends together
    double extraEndThinkingTimeS[2] = {};  // per team, each extra end afresh
    double secondsPerFrame = 0.0;
    ThrowerNoise throwers[2][THROWERS_PER_TEAM];
};

// Checks that `dc` speaks a protocol this player knows (version 1.x).
void checkGreeting(const Json& dc);

// Reads `is_ready`. The model of stone motion is the servers' (`fcv1`)
// unless `forcedModel` names another. Unknown rules, simulators or noise,
// and missing or invalid fields, are ProtocolErrors.
ServerGameSetup readGameSetup(const Json& isReady, std::optional<MotionModel> forcedModel);

// The game the engine is prepared for: the profile, and as the noise the
// search assumes for every shot, the mean of our throwers' settings (the
// servers' sample configuration gives all of them the same). Noiseless
// throwers (`identical`) add nothing and are not capped below the tables'
// top speed.
EngineGame engineGame(const ServerGameSetup& setup);

}  // namespace Pebblon
