/*
 * Translates game states and moves between the referee's structs and the servers' JSON, in both
 * directions. Writing turns slot stones into lists by team, in the servers' frame and in single
 * precision; reading converts back and stops at the first field it refuses, with the reason in
 * `problem`. The two state functions mirror each other through the same team keys and the same
 * mapping from team stone to slot. That mapping depends on the hammer, so the hammer has to be
 * settled before a stone is placed.
 */
#include "referee/protocol/json/server_state.h"

#include <cmath>

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
constexpr const char* TEAM_KEYS[2] = {"team0", "team1"};
constexpr int STONES_PER_TEAM = STONES_PER_END / 2;

Json optionalInt(const std::optional<int>& v) { return v ? Json(*v) : Json(); }

// Entry i of a team's list comes from the slot that slotOfTeamStone gives for this hammer, so
// reading the list back into the same slots takes the same hammer. A stone out of play still holds
// its place as null, which keeps each list at STONES_PER_TEAM entries, the length
// serverStateFromJson demands.
Json stonesJson(const EndStones& stones, int hammer) {
    Json out = Json::object();
    for (int team = 0; team < 2; ++team) {
        Json& list = out[TEAM_KEYS[team]] = Json::array();
        for (int i = 0; i < STONES_PER_TEAM; ++i) {
            const SlotStone& stone = stones[slotOfTeamStone(team, i, hammer)];
            if (!stone.inPlay) {
                list.push_back(nullptr);
                continue;
            }
            const Point p = serverFromRecord(stone.at);
            // The referee keeps no orientation of a stone: a circle's angle moves nothing.
            list.push_back({{"position", {{"x", singlePrecision(p.x)}, {"y", singlePrecision(p.y)}}}, {"angle", 0.0}});
        }
    }
    return out;
}

bool isTeam(const Json& v) { return v.is_string() && (v == TEAM_KEYS[0] || v == TEAM_KEYS[1]); }
// Whatever is not "team0" comes out as team 1, null included, so call this only once isTeam has
// accepted the value.
int teamIndex(const Json& v) { return v == TEAM_KEYS[0] ? 0 : 1; }

// Sets the reason and yields the empty result in one expression, so a failed check can return at
// once. `problem` must point to a string.
std::optional<ServerState> refuse(std::string* problem, std::string why) {
    *problem = std::move(why);
    return std::nullopt;
}

// The type test has to come first: get<double>() throws on a string or null.
bool finiteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// False means a wrong type and leaves `out` alone; null is a valid value that empties it. A number
// written as 3.0 parses as floating point and is refused.
bool readOptionalInt(const Json& v, std::optional<int>* out) {
    if (v.is_null()) {
        out->reset();
        return true;
    }
    if (!v.is_number_integer()) return false;
    *out = v.get<int>();
    return true;
}

}  // namespace

Json serverStateJson(const ServerState& state) {
    Json out;
    out["end"] = state.end;
    out["shot"] = state.shot;
    // Once the game is over no team has a hammer, as the servers write it.
    out["hammer"] = state.result ? Json() : Json(TEAM_KEYS[state.hammer]);
    out["stones"] = stonesJson(state.stones, state.hammer);
    Json scores = Json::object(), extra = Json::object(), time = Json::object();
    for (int team = 0; team < 2; ++team) {
        Json& list = scores[TEAM_KEYS[team]] = Json::array();
        // An unset entry is written as null rather than left out, so later entries keep their
        // place in the list.
        for (const std::optional<int>& s : state.scores[team]) list.push_back(optionalInt(s));
        extra[TEAM_KEYS[team]] = optionalInt(state.extraEndScore[team]);
        time[TEAM_KEYS[team]] = singlePrecision(state.thinkingTimeRemaining[team]);
    }
    out["scores"] = scores;
    out["extra_end_score"] = extra;
    out["thinking_time_remaining"] = time;
    // A winner of -1 becomes null; it must not reach TEAM_KEYS as an index.
    if (state.result)
        out["game_result"] = {{"winner", state.result->winner < 0 ? Json() : Json(TEAM_KEYS[state.result->winner])},
                              {"reason", state.result->reason}};
    else out["game_result"] = nullptr;
    return out;
}

// Looking a field up with a null default makes a missing key and a null one meet the same type
// check. The lookup itself throws on anything but an object, hence the object tests before it. The
// state is built in a local and returned only after the last check, so a caller never gets a
// half-read one.
std::optional<ServerState> serverStateFromJson(const Json& in, std::string* problem) {
    if (!in.is_object()) return refuse(problem, "state is not an object");
    ServerState state;
    const Json& end = in.value("end", Json());
    const Json& shot = in.value("shot", Json());
    // A game drawn after end 255 is over in end 256.
    const bool over = in.value("game_result", Json()).is_object();
    // Compared in 64 bits before narrowing: 4294967296 would become 0 as a 32-bit int and pass.
    if (!end.is_number_integer() || end.get<int64_t>() < 0 || end.get<int64_t>() > (over ? 256 : 255))
        return refuse(problem, "state.end must be an integer from 0 to 255 (256 once the game is over)");
    if (!shot.is_number_integer() || shot.get<int64_t>() < 0 || shot.get<int64_t>() >= STONES_PER_END)
        return refuse(problem, "state.shot must be an integer from 0 to 15");
    state.end = end.get<int>();
    state.shot = shot.get<int>();
    const Json& hammer = in.value("hammer", Json());
    if (!isTeam(hammer) && !(over && hammer.is_null()))
        return refuse(problem, "state.hammer must be \"team0\" or \"team1\" (or null once the game is over)");
    // A finished game may give null here, and the hammer then keeps the struct's default of 1. The
    // stones are placed with that same value, so writing the state again gives the same lists by
    // team.
    if (isTeam(hammer)) state.hammer = teamIndex(hammer);
    const Json& stones = in.value("stones", Json());
    if (!stones.is_object()) return refuse(problem, "state.stones must be an object");
    for (int team = 0; team < 2; ++team) {
        const Json& list = stones.value(TEAM_KEYS[team], Json());
        if (!list.is_array() || list.size() != STONES_PER_TEAM)
            return refuse(problem, std::string("state.stones.") + TEAM_KEYS[team] + " must be a list of 8");
        for (int i = 0; i < STONES_PER_TEAM; ++i) {
            const Json& stone = list[static_cast<size_t>(i)];
            // The slot stays as the value-initialised state made it.
            if (stone.is_null()) continue;
            const Json& position = stone.is_object() ? stone.value("position", Json()) : Json();
            if (!position.is_object() || !finiteNumber(position.value("x", Json())) ||
                !finiteNumber(position.value("y", Json())))
                return refuse(problem, "a stone needs a position with finite x and y");
            // Indexing a const object needs the key to exist, which the finite checks above have
            // shown. Rounding comes before the change of frame, to match the order of stonesJson
            // in reverse.
            const Point p{singlePrecision(position["x"].get<double>()), singlePrecision(position["y"].get<double>())};
            state.stones[slotOfTeamStone(team, i, state.hammer)] = {recordFromServer(p), true};
        }
    }
    for (int team = 0; team < 2; ++team) {
        // Scores may be absent: without an object here both teams get empty lists. The length of a
        // list is not compared with the number of ends.
        const Json& scores = in.contains("scores") && in["scores"].is_object()
                                 ? in["scores"].value(TEAM_KEYS[team], Json::array())
                                 : Json::array();
        if (!scores.is_array()) return refuse(problem, "state.scores must hold a list per team");
        for (const Json& s : scores) {
            std::optional<int> value;
            if (!readOptionalInt(s, &value)) return refuse(problem, "a score must be an integer or null");
            state.scores[team].push_back(value);
        }
        if (in.contains("extra_end_score") && in["extra_end_score"].is_object() &&
            !readOptionalInt(in["extra_end_score"].value(TEAM_KEYS[team], Json()), &state.extraEndScore[team]))
            return refuse(problem, "extra_end_score must be an integer or null");
        // The clock may be absent too and then stays at zero. Inside the object a missing team
        // counts as 0.0, but a null or a string is refused.
        if (in.contains("thinking_time_remaining") && in["thinking_time_remaining"].is_object()) {
            const Json& t = in["thinking_time_remaining"].value(TEAM_KEYS[team], Json(0.0));
            if (!finiteNumber(t)) return refuse(problem, "thinking_time_remaining must be a number");
            state.thinkingTimeRemaining[team] = t.get<double>();
        }
    }
    const Json& result = in.value("game_result", Json());
    if (result.is_object()) {
        const Json& winner = result.value("winner", Json());
        const Json& reason = result.value("reason", Json());
        if (!(winner.is_null() || isTeam(winner)) || !reason.is_string())
            return refuse(problem, "game_result needs a winner (a team or null) and a reason");
        state.result = ServerGameResult{winner.is_null() ? -1 : teamIndex(winner), reason.get<std::string>()};
    } else if (!result.is_null()) {
        return refuse(problem, "game_result must be an object or null");
    }
    return state;
}

Json serverMoveJson(const ServerMove& move) {
    if (move.concede) return {{"type", "concede"}};
    return {{"type", "shot"},
            {"velocity", {{"x", singlePrecision(move.shot.vx)}, {"y", singlePrecision(move.shot.vy)}}},
            {"rotation", move.shot.ccw ? "ccw" : "cw"}};
}

std::optional<ServerMove> serverMoveFromJson(const Json& in, std::string* problem) {
    // The same helper as refuse, needed again because the empty result has another type.
    auto refuseMove = [problem](std::string why) -> std::optional<ServerMove> {
        *problem = std::move(why);
        return std::nullopt;
    };
    if (!in.is_object()) return refuseMove("move is not an object");
    const Json& type = in.value("type", Json());
    // Nothing else in the object is looked at for a concession.
    if (type == "concede") return ServerMove{true, {}};
    if (type != "shot") return refuseMove("move.type must be \"shot\" or \"concede\"");
    const Json& velocity = in.value("velocity", Json());
    // Finite as a double is not enough: 1e39 is, yet it lies above the single-precision maximum of
    // about 3.4e38. The test is therefore repeated on the rounded value, and the key lookups in it
    // run only once both components are known to be numbers.
    if (!velocity.is_object() || !finiteNumber(velocity.value("x", Json())) ||
        !finiteNumber(velocity.value("y", Json())) || !std::isfinite(singlePrecision(velocity["x"].get<double>())) ||
        !std::isfinite(singlePrecision(velocity["y"].get<double>())))
        return refuseMove("a shot needs a velocity with finite x and y (in single precision)");
    const Json& rotation = in.value("rotation", Json());
    if (rotation != "ccw" && rotation != "cw") return refuseMove("rotation must be \"ccw\" or \"cw\"");
    ServerMove move;
    move.shot = {singlePrecision(velocity["x"].get<double>()), singlePrecision(velocity["y"].get<double>()),
                 rotation == "ccw"};
    return move;
}

}  // namespace Pebblon::Referee
