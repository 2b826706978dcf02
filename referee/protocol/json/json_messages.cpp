/*
 * Builds the lines the referee sends in this protocol and checks the lines an engine answers with.
 * Outgoing messages are put together as JSON values and pass through one serialiser; nothing here
 * sends or receives. Positions and shots are converted from the record's terms to the server's on
 * the way out. A check that fails returns nothing and fills in `problem`, and playerOrderOf relies
 * on readClientMessage having established that the message is an object.
 */
#include "referee/protocol/json/json_messages.h"

#include "referee/records/utc_time.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr int PROTOCOL_MAJOR = 1;
constexpr int PROTOCOL_MINOR = 0;
constexpr double SIMULATOR_SECONDS_PER_FRAME = 0.001;

// Indent -1 keeps the whole message on one line, which a protocol of lines depends on. Bytes that
// are not valid UTF-8 become the replacement character; with the default handler, dump would throw
// on them.
std::string line(const Json& message) { return message.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json perTeam(double value) { return {{JSON_TEAM_NAMES[0], value}, {JSON_TEAM_NAMES[1], value}}; }

Json stoneValue(const SlotStone& stone) {
    if (!stone.inPlay) return nullptr;
    const Point p = serverFromRecord(stone.at);
    return {{"position", {{"x", singlePrecision(p.x)}, {"y", singlePrecision(p.y)}}}, {"angle", 0.0}};
}

// `before` and `hammer` are those the shot was played under. The two ServerStates are scratch:
// only hammer and stones are filled in, and only the "stones" part of their JSON is used, so start
// and finish take the same form as the stones of an `update`.
Json trajectoryJson(const ShotRecord& shot, const EndStones& before, int hammer) {
    ServerState start, finish;
    start.hammer = finish.hammer = hammer;
    start.stones = before;
    finish.stones = shot.after;
    Json frames = Json::array();
    if (shot.paths) {
        // One frame a sample: the stones whose place changed since the last one.
        int lastSample = 0;
        // The last sample of the longest-running path: one that starts at sample 3 and has 5
        // points ends at 3 + 5 - 1 = 7.
        for (const StonePath& p : shot.paths->stones)
            lastSample = std::max(lastSample, p.firstSample + static_cast<int>(p.points.size()) - 1);
        // Sample 0 gets no frame, because "start" already gives the stones before the shot.
        for (int sample = 1; sample <= lastSample; ++sample) {
            Json changes = Json::array();
            for (const StonePath& p : shot.paths->stones) {
                const int i = sample - p.firstSample;
                // Point 0 is where the stone's path begins, not a change. A path of 5 points from
                // sample 3 is therefore listed in samples 4 to 7 and skipped in the others.
                if (i < 1 || i >= static_cast<int>(p.points.size())) continue;
                const Point at{p.points[i].x / 1000.0, p.points[i].y / 1000.0};
                // Slots 4 and 5 both halve to index 2; the hammer is needed to tell which team
                // each belongs to.
                const int team = teamOfSlot(p.slot, hammer);
                changes.push_back(
                    {{"team", JSON_TEAM_NAMES[team]}, {"index", p.slot / 2}, {"value", stoneValue({at, true})}});
            }
            // A frame without changes is still added: its place in the list is all that gives its
            // time, entry k standing for sample k + 1.
            frames.push_back(std::move(changes));
        }
    }
    // Without recorded paths the frames stay empty and the default interval is reported.
    const double secondsPerFrame = (shot.paths ? shot.paths->sampleMs : PATH_SAMPLE_MS) / 1000.0;
    return {{"seconds_per_frame", secondsPerFrame},
            {"start", serverStateJson(start)["stones"]},
            {"finish", serverStateJson(finish)["stones"]},
            {"frames", frames}};
}

}  // namespace

std::string jsonDcMessage(const std::string& gameId) {
    return line({{"cmd", "dc"},
                 {"version", {{"major", PROTOCOL_MAJOR}, {"minor", PROTOCOL_MINOR}}},
                 {"game_id", gameId},
                 {"date_time", utcNow("%Y-%m-%dT%H:%M:%S")}});
}

// Seeds are hidden unless revealed: an engine that knew a thrower's seed would
// know the noise of every shot before throwing it. The records keep the
// game's seed, from which every thrower's follows, so a game can be replayed.
std::string jsonIsReadyMessage(int team, const GameSettings& settings, const ShotThrower& thrower) {
    Json players = Json::object();
    // Both sigmas must be exactly zero for the throwers to be "identical"; with either one set,
    // every thrower gets the full "normal_dist" entry.
    const bool noiseless = settings.serverNoise.speedSigma == 0.0 && settings.serverNoise.angleSigma == 0.0;
    for (int t = 0; t < 2; ++t) {
        Json& list = players[JSON_TEAM_NAMES[t]] = Json::array();
        for (int p = 0; p < THROWERS_PER_SIDE; ++p)
            list.push_back(noiseless ? Json{{"type", "identical"}}
                                     : Json{{"type", "normal_dist"},
                                            {"max_speed", settings.serverNoise.maxSpeed},
                                            {"stddev_speed", settings.serverNoise.speedSigma},
                                            {"stddev_angle", settings.serverNoise.angleSigma},
                                            {"seed", settings.revealSeeds ? Json(thrower.throwerSeed(t, p)) : Json()}});
    }
    // Clocks are held in milliseconds and sent in seconds, so 90500 goes out as 90.5. The starting
    // clock is looked up per team, while the extra-end time is one setting repeated for both.
    const Json setting = {{"max_end", settings.ends},
                          {"sheet_width", SERVER_SHEET_WIDTH},
                          {"five_rock_rule", settings.profile.rules == RuleSet::FiveRock},
                          {"thinking_time",
                           {{JSON_TEAM_NAMES[0], settings.startingClockMs(0) / 1000.0},
                            {JSON_TEAM_NAMES[1], settings.startingClockMs(1) / 1000.0}}},
                          {"extra_end_thinking_time", perTeam(settings.extraEndTimeMs / 1000.0)}};
    return line(
        {{"cmd", "is_ready"},
         {"team", JSON_TEAM_NAMES[team]},
         {"game",
          {{"rule", "normal"},
           {"setting", setting},
           {"simulator",
            {{"type", physicsName(settings.profile.physics)}, {"seconds_per_frame", SIMULATOR_SECONDS_PER_FRAME}}},
           {"players", players}}}});
}

std::string jsonNewGameMessage(const std::array<std::string, 2>& names) {
    return line({{"cmd", "new_game"}, {"name", {{JSON_TEAM_NAMES[0], names[0]}, {JSON_TEAM_NAMES[1], names[1]}}}});
}

std::string jsonUpdateMessage(const ServerState& state, int nextTeam, const Json& lastMove) {
    return line({{"cmd", "update"},
                 {"next_team", nextTeam < 0 ? Json() : Json(JSON_TEAM_NAMES[nextTeam])},
                 {"state", serverStateJson(state)},
                 {"last_move", lastMove}});
}

std::string jsonGameOverMessage() { return line({{"cmd", "game_over"}}); }

Json jsonLastMove(const ShotRecord& shot, const EndStones& before, int hammer, bool withTrajectory) {
    Json last = {{"actual_move", serverMoveJson({false, serverShotFromRecord(shot.thrown)})},
                 {"free_guard_zone_foul", shot.guardZoneFoul}};
    // Without a trajectory the key is left out, not sent as null.
    if (withTrajectory) last["trajectory"] = trajectoryJson(shot, before, hammer);
    return last;
}

std::optional<Json> readClientMessage(const std::string& text, const char* expected, std::string* problem) {
    // With exceptions off, bad text gives a discarded value instead of a throw. The object test
    // must come before value(), which throws on any other kind of JSON.
    Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded() || !message.is_object()) {
        *problem = "not a JSON object";
        return std::nullopt;
    }
    // A missing cmd turns into null here and fails the string test like a cmd of the wrong type.
    const Json& cmd = message.value("cmd", Json());
    if (!cmd.is_string()) {
        *problem = "no cmd";
        return std::nullopt;
    }
    if (cmd != expected) {
        *problem = "cmd \"" + cmd.get<std::string>() + "\" where \"" + expected + "\" was due";
        return std::nullopt;
    }
    return message;
}

// Entry i of the result is the thrower for turn i, as JsonSeats::thrower reads it: [1, 0, 3, 2]
// puts thrower 1 first.
std::optional<std::array<int, THROWERS_PER_SIDE>> playerOrderOf(const Json& readyOk, std::string* problem) {
    const Json& order = readyOk.value("player_order", Json());
    std::array<int, THROWERS_PER_SIDE> out{};
    std::array<bool, THROWERS_PER_SIDE> seen{};
    if (!order.is_array() || order.size() != THROWERS_PER_SIDE) {
        *problem = "player_order must be a list of four";
        return std::nullopt;
    }
    for (int i = 0; i < THROWERS_PER_SIDE; ++i) {
        const Json& v = order[static_cast<size_t>(i)];
        // The order of these tests matters: the type first, since get throws on a non-number; then
        // the range, in 64 bits so that a huge value is not narrowed into it; then `seen`, which
        // the value indexes. 1.0 fails as a non-integer, and [0, 1, 1, 3] fails at the second 1.
        // Four distinct values in range are a full order, so nothing is left to check after the
        // loop.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= THROWERS_PER_SIDE ||
            seen[v.get<size_t>()]) {
            *problem = "player_order must hold 0, 1, 2 and 3, each once";
            return std::nullopt;
        }
        seen[v.get<size_t>()] = true;
        out[i] = v.get<int>();
    }
    return out;
}

}  // namespace Pebblon::Referee
