#include "referee/protocol/json/server_game_flow.h"

#include "referee/rules/end_flow.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {

std::array<int, 2> serverEndScore(const ServerState& state, PhysicsModel physics) {
    // Signed for the side throwing first in the end: the team without the hammer.
    const int score = endScore(serverPhysics(physics), state.stones);
    std::array<int, 2> byTeam{};
    if (score > 0) byTeam[1 - state.hammer] = score;
    if (score < 0) byTeam[state.hammer] = -score;
    return byTeam;
}

std::array<int, 2> serverTotals(const ServerState& state) {
    std::array<int, 2> total{};
    for (int team = 0; team < 2; ++team) {
        for (const std::optional<int>& s : state.scores[team]) total[team] += s.value_or(0);
        total[team] += state.extraEndScore[team].value_or(0);
    }
    return total;
}

void advanceServerState(ServerState& state, const EndStones& after, PhysicsModel physics, int maxEnd, int lastEnd,
                        bool everyExtraEnd) {
    state.stones = after;
    if (++state.shot < STONES_PER_END) return;
    const std::array<int, 2> scored = serverEndScore(state, physics);
    const bool extraEnd = state.end >= maxEnd;
    for (int team = 0; team < 2; ++team) {
        if (!extraEnd) {
            if (static_cast<int>(state.scores[team].size()) < maxEnd) state.scores[team].resize(maxEnd);
            state.scores[team][state.end] = scored[team];
        } else {
            state.extraEndScore[team] = state.extraEndScore[team].value_or(0) + scored[team];
        }
    }
    state.hammer = hammerAfterEnd(state.hammer, scored[0] > 0 ? 0 : scored[1] > 0 ? 1 : -1);
    state.stones = {};
    state.shot = 0;
    const std::array<int, 2> total = serverTotals(state);
    const AfterEnd next = afterEnd(state.end, total, EndsToPlay{maxEnd, lastEnd, everyExtraEnd});
    if (next.over) state.result = ServerGameResult{next.winner, next.winner < 0 ? "draw" : "score"};
    // The servers move on to the next end even when the game is over: a
    // finished game's end is the number of ends played.
    ++state.end;
}

}  // namespace Pebblon::Referee
