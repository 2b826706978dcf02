#include "client/json/json_state.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "client/json/json_setup.h"
#include "physics/fcv1/fcv1_frame.h"
#include "search/player_budget.h"

namespace Pebblon {

namespace {

constexpr double MS_PER_SECOND = 1000.0;
// Points a team can make in the regular ends, at most: far beyond a real game.
constexpr int LARGEST_END_SCORE = RECEIVED_STONES;

std::optional<fPosXY<double>> readStone(const Json& stone, const std::string& where) {
    if (stone.is_null()) return std::nullopt;
    const Json& position = member(stone, "position", where);
    return fPosXY<double>{finiteNumber(position, "x", where + ".position"),
                          finiteNumber(position, "y", where + ".position")};
}

// The sum of a team's end scores; ends not played yet are null.
int readScore(const Json& scores, int team) {
    const std::string where = std::string("update.state.scores.") + TEAM_NAMES[team];
    const Json& list = member(scores, TEAM_NAMES[team], "update.state.scores");
    if (!list.is_array() || list.size() > LAST_SERVER_END + 1) throw ProtocolError(where + " must be a list of ends");
    int total = 0;
    for (const Json& end : list) {
        if (end.is_null()) continue;
        if (!end.is_number_integer() || end.get<int64_t>() < 0 || end.get<int64_t>() > LARGEST_END_SCORE)
            throw ProtocolError(where + " holds an end score that is not a whole number of points from 0 to " +
                                std::to_string(LARGEST_END_SCORE));
        total += end.get<int>();
    }
    return total;
}

std::optional<GameResult> readResult(const Json& state) {
    const std::string where = "update.state.game_result";
    const Json& result = member(state, "game_result", "update.state");
    if (result.is_null()) return std::nullopt;
    GameResult out;
    if (!member(result, "winner", where).is_null()) out.winner = teamIndex(result, "winner", where);
    out.reason = text(result, "reason", where);
    return out;
}

ServerState readState(const Json& in) {
    const std::string where = "update.state";
    ServerState state;
    state.result = readResult(in);
    // The last update of a game stands one past the last end, with no hammer.
    const bool over = state.result.has_value();
    state.end = integerIn(in, "end", where, 0, over ? LAST_SERVER_END + 1 : LAST_SERVER_END);
    state.shot = integerIn(in, "shot", where, 0, RECEIVED_STONES - 1);
    if (!over || !member(in, "hammer", where).is_null()) state.hammer = teamIndex(in, "hammer", where);
    const Json& stones = member(in, "stones", where);
    const Json& scores = member(in, "scores", where);
    const Json& time = member(in, "thinking_time_remaining", where);
    for (int t = 0; t < 2; ++t) {
        const std::string list = where + ".stones." + TEAM_NAMES[t];
        const Json& team = member(stones, TEAM_NAMES[t], where + ".stones");
        if (!team.is_array() || team.size() != STONES_PER_TEAM)
            throw ProtocolError(list + " must list " + std::to_string(STONES_PER_TEAM) + " stones");
        for (int i = 0; i < STONES_PER_TEAM; ++i)
            state.stones[t][i] = readStone(team[i], list + "[" + std::to_string(i) + "]");
        state.score[t] = readScore(scores, t);
        state.thinkingTimeRemainingS[t] = finiteNumber(time, TEAM_NAMES[t], where + ".thinking_time_remaining");
    }
    return state;
}

}  // namespace

ServerUpdate readUpdate(const Json& update) {
    ServerUpdate out;
    const Json& next = member(update, "next_team", "update");
    if (!next.is_null()) out.nextTeam = teamIndex(update, "next_team", "update");
    out.state = readState(member(update, "state", "update"));
    return out;
}

Brumo::DecisionInput decisionInputOf(const ServerState& state, int team, int maxEnd) {
    assert(team == 0 || team == 1);
    Brumo::DecisionInput in{};
    in.shot = state.shot;
    in.end = state.end;
    in.numEnds = maxEnd;
    in.scoreBalance = state.score[0] - state.score[1];
    in.hammer0 = state.hammer == 0 ? 1 : 0;
    // The servers keep whole milliseconds; rounding down never promises time
    // that is not there. These servers have no "unlimited" clock: a clock of
    // weeks stops just short of the old servers' unlimited mark, so the
    // budget keeps growing with the clock up to its ceiling.
    const double ms = std::floor(std::max(0.0, state.thinkingTimeRemainingS[team]) * MS_PER_SECOND);
    in.timeLeftMs = static_cast<int64_t>(std::min(ms, static_cast<double>(Brumo::UNLIMITED_CLOCK_MS - 1)));
    for (int colour = 0; colour < 2; ++colour) {
        const int owner = colour == 0 ? 1 - state.hammer : state.hammer;
        for (int i = 0; i < STONES_PER_TEAM; ++i) {
            const std::optional<fPosXY<double>>& stone = state.stones[owner][i];
            if (!stone) continue;
            const int slot = 2 * i + colour;
            in.stone.at[slot] = fcv1ToModel(stone->x, stone->y);
            in.stone.present[slot] = true;
        }
    }
    return in;
}

}  // namespace Pebblon
