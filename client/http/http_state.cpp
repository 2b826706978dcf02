#include "client/http/http_state.h"

#include <cassert>
#include <string>

namespace Pebblon::Http {

namespace {

const char* const WHERE = "state";
// The servers number ends from 0; a score list this long is no real game.
constexpr int MOST_SCORED_ENDS = 256;
constexpr int MOST_POINTS_IN_AN_END = RECEIVED_STONES;

// The member under the newest name, else under the older one.
const Json& eitherName(const Json& in, const char* newest, const char* older) {
    if (in.is_object() && in.contains(newest)) return member(in, newest, WHERE);
    return member(in, older, WHERE);
}

std::optional<int> optionalTeam(const Json& in, const char* name) {
    if (member(in, name, WHERE).is_null()) return std::nullopt;
    return teamIndex(in, name, WHERE);
}

void readStones(const Json& data, HttpState& state) {
    const Json& coordinates = member(member(data, "stone_coordinate", WHERE), "data", "state.stone_coordinate");
    for (int t = 0; t < 2; ++t) {
        const std::string where = std::string("state.stone_coordinate.data.") + TEAM_NAMES[t];
        const Json& list = member(coordinates, TEAM_NAMES[t], "state.stone_coordinate.data");
        if (!list.is_array() || list.size() > STONES_PER_TEAM)
            throw ProtocolError(where + " must list at most " + std::to_string(STONES_PER_TEAM) + " stones");
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::string at = where + "[" + std::to_string(k) + "]";
            const double x = finiteNumber(list[k], "x", at), y = finiteNumber(list[k], "y", at);
            if (x == 0.0 && y == 0.0) continue;  // not thrown, or out of play
            state.stones[t][k] = fPosXY<double>{x, y};
        }
    }
}

void readScore(const Json& data, HttpState& state) {
    const Json& score = member(data, "score", WHERE);
    std::size_t entries[2] = {};
    for (int t = 0; t < 2; ++t) {
        const std::string where = std::string("state.score.") + TEAM_NAMES[t];
        const Json& list = member(score, TEAM_NAMES[t], "state.score");
        if (!list.is_array() || list.size() < 2 || list.size() > MOST_SCORED_ENDS)
            throw ProtocolError(where + " must list the regular ends and the extra ends' entry");
        for (const Json& points : list) {
            if (points.is_null()) continue;
            if (!points.is_number_integer() || points.get<int64_t>() < 0 ||
                points.get<int64_t>() > MOST_POINTS_IN_AN_END * MOST_SCORED_ENDS)
                throw ProtocolError(where + " holds a score that is not a whole number of points");
            state.points[t] += points.get<int>();
        }
        entries[t] = list.size();
    }
    if (entries[0] != entries[1]) throw ProtocolError("state.score lists a different number of ends for each team");
    state.endCount = static_cast<int>(entries[0]) - 1;
}

}  // namespace

HttpState readHttpState(const Json& data) {
    if (!data.is_object()) throw ProtocolError("an event's data must be a JSON object");
    HttpState state;
    state.winner = optionalTeam(data, "winner_team");
    state.end = integerIn(data, "end_number", WHERE, 0, MOST_SCORED_ENDS - 1);
    if (!member(data, "total_shot_number", WHERE).is_null())
        state.totalShot = integerIn(data, "total_shot_number", WHERE, 0, RECEIVED_STONES);
    (void)eitherName(data, "team_shot_number", "shot_number");  // present under one name; derived, not used
    state.nextTeam = optionalTeam(data, "next_shot_team");
    state.remainingS[0] = finiteNumber(data, "first_team_remaining_time", WHERE);
    state.remainingS[1] = finiteNumber(data, "second_team_remaining_time", WHERE);
    state.extraRemainingS[0] = finiteNumber(data, "first_team_extra_end_remaining_time", WHERE);
    state.extraRemainingS[1] = finiteNumber(data, "second_team_extra_end_remaining_time", WHERE);
    state.mixedDoubles = !eitherName(data, "mixed_doubles_settings", "mix_doubles_settings").is_null();
    readStones(data, state);
    readScore(data, state);
    if (state.nextTeam && !state.totalShot)
        throw ProtocolError("the state gives a team the turn without saying how many stones were delivered");
    if (state.totalShot && *state.totalShot == RECEIVED_STONES && state.nextTeam)
        throw ProtocolError("the state gives a team a seventeenth stone");
    return state;
}

ServerState asServerState(const HttpState& state) {
    assert(state.nextTeam && state.totalShot);
    ServerState out;
    out.end = state.end;
    out.shot = *state.totalShot;
    out.hammer = out.shot % 2 == 0 ? 1 - *state.nextTeam : *state.nextTeam;
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < STONES_PER_TEAM; ++k) out.stones[t][k] = state.stones[t][k];
        out.score[t] = state.points[t];
        out.thinkingTimeRemainingS[t] = clockForDecision(state, t);
    }
    return out;
}

double clockForDecision(const HttpState& state, int team) {
    assert(team == 0 || team == 1);
    // One pool serves every extra end: an end that spent it all would leave
    // nothing for the next one, which a tie would bring.
    constexpr double EXTRA_END_SHARE = 0.5;
    return state.end >= state.endCount ? state.extraRemainingS[team] * EXTRA_END_SHARE : state.remainingS[team];
}

}  // namespace Pebblon::Http
