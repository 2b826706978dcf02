#include "client/http/http_state.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon::Http {

namespace {

const char* const WHERE = "state";
// The servers number ends from 0; a score list this long is no real game.
constexpr int MOST_SCORED_ENDS = 256;
constexpr int MOST_POINTS_IN_AN_END = RECEIVED_STONES;
// A stone at rest lies on the sheet: between the side lines, and between the
// hack (the origin) and a little past the back line, where every build takes
// it out of play once it lies a stone's radius beyond. Anything else is no
// position of a game, and the search is not asked to read it.
constexpr double SHEET_HALF_WIDTH = FCV1_HALF_WIDTH;                          // m
constexpr double SHEET_FAR_END_Y = FCV1_BACK_LINE_Y + 4 * FCV1_STONE_RADIUS;  // m
// A pool longer than this (about 11.6 days) is no match a server holds: the
// state is broken, and a wait for the opponent's clock would never end.
constexpr double MOST_CLOCK_S = 1e6;

// A team's pool: a server sets a spent one to 0, so below 0 reads as 0.
double clockS(const Json& in, const char* name) {
    const double value = finiteNumber(in, name, WHERE);
    if (value > MOST_CLOCK_S)
        throw ProtocolError(std::string("state.") + name + " must be at most " +
                            std::to_string(static_cast<long>(MOST_CLOCK_S)) + " s");
    return std::max(0.0, value);
}

// The member under the newest name, else under the older one.
const Json& eitherName(const Json& in, const char* newest, const char* older) {
    if (in.is_object() && in.contains(newest)) return member(in, newest, WHERE);
    return member(in, older, WHERE);
}

std::optional<int> optionalTeam(const Json& in, const char* name) {
    if (member(in, name, WHERE).is_null()) return std::nullopt;
    return teamIndex(in, name, WHERE);
}

// Mixed doubles' states list six stones a team, and eight right after an
// end's set-up: the last two are never in play.
void readStones(const Json& data, HttpState& state) {
    const Json& coordinates = member(member(data, "stone_coordinate", WHERE), "data", "state.stone_coordinate");
    const std::size_t inPlayAtMost = state.mixedDoubles ? MIXED_DOUBLES_STONES_PER_TEAM : STONES_PER_TEAM;
    for (int t = 0; t < 2; ++t) {
        const std::string where = std::string("state.stone_coordinate.data.") + TEAM_NAMES[t];
        const Json& list = member(coordinates, TEAM_NAMES[t], "state.stone_coordinate.data");
        if (!list.is_array() || list.size() > STONES_PER_TEAM)
            throw ProtocolError(where + " must list at most " + std::to_string(STONES_PER_TEAM) + " stones");
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::string at = where + "[" + std::to_string(k) + "]";
            const double x = finiteNumber(list[k], "x", at), y = finiteNumber(list[k], "y", at);
            if (x == 0.0 && y == 0.0) continue;  // not thrown, or out of play
            if (!(std::abs(x) <= SHEET_HALF_WIDTH && y >= 0.0 && y <= SHEET_FAR_END_Y))
                throw ProtocolError(at + " lies off the sheet");
            if (k >= inPlayAtMost) throw ProtocolError(at + " is a stone a mixed-doubles team does not have");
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

MixedDoublesSettings readMixedDoubles(const Json& in) {
    constexpr const char* AT = "state.mixed_doubles_settings";
    MixedDoublesSettings settings;
    if (!in.is_object()) throw ProtocolError(std::string(AT) + " must be an object");
    if (in.contains("end_setup_team") && !in["end_setup_team"].is_null())
        settings.setupTeam = teamIndex(in, "end_setup_team", AT);
    if (in.contains("positioned_stones_pattern"))
        settings.pattern = integerIn(in, "positioned_stones_pattern", AT, 0, PLACEMENT_PATTERNS - 1);
    if (in.contains("power_play_end") && !in["power_play_end"].is_null()) {
        const Json& used = in["power_play_end"];
        for (int t = 0; t < 2; ++t)
            if (used.is_object() && used.contains(TEAM_NAMES[t]) && !used[TEAM_NAMES[t]].is_null())
                settings.powerPlayEnd[t] = integerIn(used, TEAM_NAMES[t], "state.mixed_doubles_settings.power_play_end",
                                                     0, MOST_SCORED_ENDS - 1);
    }
    return settings;
}

}  // namespace

Json parseEventData(std::string_view data) {
    int values = 0;
    return Json::parse(data, [&values](int, Json::parse_event_t event, Json&) {
        const bool value = event == Json::parse_event_t::value || event == Json::parse_event_t::object_start ||
                           event == Json::parse_event_t::array_start;
        if (value && ++values > MOST_STATE_VALUES)
            throw ProtocolError("an event's data holds more than " + std::to_string(MOST_STATE_VALUES) +
                                " JSON values, which no state does");
        return true;
    });
}

HttpState readHttpState(const Json& data) {
    if (!data.is_object()) throw ProtocolError("an event's data must be a JSON object");
    HttpState state;
    state.winner = optionalTeam(data, "winner_team");
    state.end = integerIn(data, "end_number", WHERE, 0, MOST_SCORED_ENDS - 1);
    const Json& mixedDoubles = eitherName(data, "mixed_doubles_settings", "mix_doubles_settings");
    if (!mixedDoubles.is_null()) state.mixedDoubles = readMixedDoubles(mixedDoubles);
    const int deliveries = deliveriesPerEnd(state);
    if (!member(data, "total_shot_number", WHERE).is_null())
        state.totalShot = integerIn(data, "total_shot_number", WHERE, 0, deliveries);
    // Present under one name; derived from the stones delivered, not used,
    // yet a value out of range is a broken state.
    const int teamShots = deliveries / 2;
    const Json& teamShot = eitherName(data, "team_shot_number", "shot_number");
    if (!teamShot.is_null() &&
        !(teamShot.is_number_integer() && teamShot.get<int64_t>() >= 0 && teamShot.get<int64_t>() <= teamShots))
        throw ProtocolError("state.team_shot_number must be null or an integer from 0 to " + std::to_string(teamShots));
    state.nextTeam = optionalTeam(data, "next_shot_team");
    state.remainingS[0] = clockS(data, "first_team_remaining_time");
    state.remainingS[1] = clockS(data, "second_team_remaining_time");
    state.extraRemainingS[0] = clockS(data, "first_team_extra_end_remaining_time");
    state.extraRemainingS[1] = clockS(data, "second_team_extra_end_remaining_time");
    readStones(data, state);
    readScore(data, state);
    if (state.nextTeam && !state.totalShot)
        throw ProtocolError("the state gives a team the turn without saying how many stones were delivered");
    if (state.totalShot && *state.totalShot == deliveries && state.nextTeam)
        throw ProtocolError("the state gives a team a stone after the end's last");
    return state;
}

ServerState asServerState(const HttpState& state) {
    assert(state.nextTeam && state.totalShot);
    ServerState out;
    out.end = state.end;
    const bool mixedDoubles = state.mixedDoubles.has_value();
    out.shot = (mixedDoubles ? MIXED_DOUBLES_FIRST_SHOT : 0) + *state.totalShot;
    out.hammer = out.shot % 2 == 0 ? 1 - *state.nextTeam : *state.nextTeam;
    for (int t = 0; t < 2; ++t) {
        if (mixedDoubles) {
            for (int k = 0; k < MIXED_DOUBLES_STONES_PER_TEAM; ++k)
                out.stones[t][engineStoneIndex(k)] = state.stones[t][k];
        } else {
            for (int k = 0; k < STONES_PER_TEAM; ++k) out.stones[t][k] = state.stones[t][k];
        }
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
