#include "referee/protocol/http/http_state.h"

#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
constexpr const char* TEAM_KEYS[2] = {"team0", "team1"};
constexpr int STONES_PER_TEAM = STONES_PER_END / 2;

Json teamOrNull(const std::optional<int>& team) { return team ? Json(TEAM_KEYS[*team]) : Json(); }

// A team's k-th stone of the end at index k; one not thrown or out of play at (0, 0).
Json stonesJson(const EndStones& stones, int hammer) {
    Json data = Json::object();
    for (int team = 0; team < 2; ++team) {
        Json& list = data[TEAM_KEYS[team]] = Json::array();
        for (int k = 0; k < STONES_PER_TEAM; ++k) {
            const SlotStone& stone = stones[slotOfTeamStone(team, k, hammer)];
            const Point p = stone.inPlay ? serverFromRecord(stone.at) : Point{};
            list.push_back({{"x", singlePrecision(p.x)}, {"y", singlePrecision(p.y)}});
        }
    }
    return {{"data", data}};
}

}  // namespace

Json httpStateJson(const HttpState& s) {
    Json out;
    out["winner_team"] = teamOrNull(s.winner);
    out["end_number"] = s.end;
    out["team_shot_number"] = s.delivered / 2;
    out["total_shot_number"] = s.delivered;
    out["next_shot_team"] = teamOrNull(s.next);
    out["first_team_remaining_time"] = s.remaining[0];
    out["second_team_remaining_time"] = s.remaining[1];
    out["first_team_extra_end_remaining_time"] = s.extraRemaining[0];
    out["second_team_extra_end_remaining_time"] = s.extraRemaining[1];
    out["mixed_doubles_settings"] = nullptr;
    out["last_move"] = s.lastMove;
    out["stone_coordinate"] = stonesJson(s.stones, s.hammer);
    out["score"] = {{TEAM_KEYS[0], s.score[0]}, {TEAM_KEYS[1], s.score[1]}};
    return out;
}

}  // namespace Pebblon::Referee
