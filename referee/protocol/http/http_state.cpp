/*
 * Turns one HttpState into the JSON object the HTTP servers send. httpStateJson fills the fields
 * and leaves the nested parts to helpers: the stone lists come from one of two builders, chosen by
 * whether mixed doubles data is present, and the setup's settings from a third. Nothing is kept
 * between calls. An optional without a value is written as null, so its key is still there.
 */
#include "referee/protocol/http/http_state.h"

#include "referee/physics/server_frame.h"
#include "referee/rules/mixed_doubles.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
constexpr const char* TEAM_KEYS[2] = {"team0", "team1"};
constexpr int STONES_PER_TEAM = STONES_PER_END / 2;

Json teamOrNull(const std::optional<int>& team) { return team ? Json(TEAM_KEYS[*team]) : Json(); }

Json stoneJson(const SlotStone& stone) {
    // The zero point replaces the result of the frame change, not its input: the record's origin
    // need not land on the servers' (0, 0).
    const Point p = stone.inPlay ? serverFromRecord(stone.at) : Point{};
    return {{"x", singlePrecision(p.x)}, {"y", singlePrecision(p.y)}};
}

// A team's k-th stone of the end at index k; one not thrown or out of play at (0, 0).
Json stonesJson(const EndStones& stones, int hammer) {
    Json data = Json::object();
    for (int team = 0; team < 2; ++team) {
        Json& list = data[TEAM_KEYS[team]] = Json::array();
        for (int k = 0; k < STONES_PER_TEAM; ++k) list.push_back(stoneJson(stones[slotOfTeamStone(team, k, hammer)]));
    }
    return {{"data", data}};
}

// Mixed doubles: a team's placed stone at index 0, its k-th delivery at k + 1;
// right after the setup, before the first delivery, the servers list 8 a team.
constexpr int MIXED_DOUBLES_LIST = 1 + MIXED_DOUBLES_DELIVERIES / 2;
constexpr int MIXED_DOUBLES_SET_UP_LIST = STONES_PER_TEAM;

Json mixedDoublesStonesJson(const HttpState& s) {
    const int listed = s.delivered == 0 && !s.mixedDoubles->setupDue ? MIXED_DOUBLES_SET_UP_LIST : MIXED_DOUBLES_LIST;
    Json data = Json::object();
    for (int team = 0; team < 2; ++team) {
        Json& list = data[TEAM_KEYS[team]] = Json::array();
        list.push_back(stoneJson(s.stones[team == s.hammer ? PLACED_HOUSE_SLOT : PLACED_GUARD_SLOT]));
        // k counts deliveries, so its entry is at index k + 1, behind the placed stone. Past the
        // last delivery there is no slot to look up, and a default stone fills the list up to its
        // length.
        for (int k = 0; k + 1 < listed; ++k)
            list.push_back(k < MIXED_DOUBLES_LIST - 1 ? stoneJson(s.stones[slotOfTeamStone(team, k, s.hammer)])
                                                      : stoneJson(SlotStone{}));
    }
    return {{"data", data}};
}

Json endOrNull(const std::optional<int>& end) { return end ? Json(*end) : Json(); }

Json mixedDoublesSettingsJson(const HttpMixedDoubles& m) {
    return {{"end_setup_team", TEAM_KEYS[m.endSetupTeam]},
            {"positioned_stones_pattern", m.pattern},
            {"power_play_end",
             {{TEAM_KEYS[0], endOrNull(m.powerPlayEnd[0])}, {TEAM_KEYS[1], endOrNull(m.powerPlayEnd[1])}}}};
}

}  // namespace

Json httpStateJson(const HttpState& s) {
    Json out;
    out["winner_team"] = teamOrNull(s.winner);
    out["end_number"] = s.end;
    const bool setupDue = s.mixedDoubles && s.mixedDoubles->setupDue;
    // The counts alternate between the teams: with 5 stones delivered, two full pairs are done and
    // the team's number is 2. While the setup is due they are null, although `delivered` holds a
    // number.
    out["team_shot_number"] = setupDue ? Json() : Json(s.delivered / 2);
    out["total_shot_number"] = setupDue ? Json() : Json(s.delivered);
    out["next_shot_team"] = setupDue ? Json() : teamOrNull(s.next);
    out["first_team_remaining_time"] = s.remaining[0];
    out["second_team_remaining_time"] = s.remaining[1];
    out["first_team_extra_end_remaining_time"] = s.extraRemaining[0];
    out["second_team_extra_end_remaining_time"] = s.extraRemaining[1];
    out["mixed_doubles_settings"] = s.mixedDoubles ? mixedDoublesSettingsJson(*s.mixedDoubles) : Json();
    out["last_move"] = s.lastMove;
    out["stone_coordinate"] = s.mixedDoubles ? mixedDoublesStonesJson(s) : stonesJson(s.stones, s.hammer);
    out["score"] = {{TEAM_KEYS[0], s.score[0]}, {TEAM_KEYS[1], s.score[1]}};
    return out;
}

}  // namespace Pebblon::Referee
