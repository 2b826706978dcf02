/*
 * Values each callable set-up of a mixed-doubles end with a search and picks the one worth most to
 * the choosing team. Each candidate becomes a position before the first delivery, is searched from
 * the view of the side throwing first, and is turned back to the chooser's view. The centre
 * set-ups are compared first, then the power plays against that plain choice.
 */
#include "client/http/end_setup_choice.h"

#include <cassert>
#include <cstdio>
#include <optional>

namespace Pebblon::Http {

bool powerPlayAvailable(const HttpState& state, int team) {
    assert(state.mixedDoubles && (team == 0 || team == 1));
    // Ends count from 0: with an `endCount` of 8, end 7 still passes and end 8, an extra end, does
    // not.
    return !state.mixedDoubles->powerPlayEnd[team] && state.end < state.endCount;
}

Brumo::DecisionInput inputAfterSetup(const HttpState& state, int team, EndSetup setup) {
    assert(state.mixedDoubles && (team == 0 || team == 1));
    const PlacedStones placed = placedStones(state.mixedDoubles->pattern, setup);
    ServerState first;
    first.end = state.end;
    first.shot = MIXED_DOUBLES_FIRST_SHOT;
    // The guard is the stone of the side throwing first, the house stone the hammer's.
    first.hammer = chooserThrowsFirst(setup) ? 1 - team : team;
    first.stones[1 - first.hammer][PLACED_STONE_ENGINE_INDEX] = placed.guard;
    first.stones[first.hammer][PLACED_STONE_ENGINE_INDEX] = placed.house;
    for (int t = 0; t < 2; ++t) {
        first.score[t] = state.points[t];
        first.thinkingTimeRemainingS[t] = clockForDecision(state, t);
    }
    return decisionInputOf(first, 1 - first.hammer, state.endCount);
}

EndSetup chooseEndSetup(Engine& engine, const HttpState& state, int team, std::ostream& log) {
    std::optional<double> worth[END_SETUPS.size()];
    const bool powerPlay = powerPlayAvailable(state, team);
    for (std::size_t k = 0; k < END_SETUPS.size(); ++k) {
        const EndSetup setup = END_SETUPS[k];
        if (isPowerPlay(setup) && !powerPlay) continue;
        // The search values the position for the side throwing first.
        const std::optional<double> first = engine.searchedValue(inputAfterSetup(state, team, setup), SETUP_SEARCH_MS);
        // A value of 12 for the opponent throwing first is worth -12 to `team`. A set-up without a
        // value stays empty and cannot win.
        if (first) worth[k] = chooserThrowsFirst(setup) ? *first : -*first;
    }
    // `worth` is filled by position in `END_SETUPS` but read by enum value, so the two orders must
    // agree.
    auto worthOf = [&](EndSetup s) { return worth[static_cast<std::size_t>(s)]; };
    // The hammer is worth more than the guard unless measured otherwise.
    EndSetup chosen = EndSetup::CenterHouse;
    if (worthOf(EndSetup::CenterGuard) &&
        (!worthOf(EndSetup::CenterHouse) || *worthOf(EndSetup::CenterGuard) > *worthOf(EndSetup::CenterHouse)))
        chosen = EndSetup::CenterGuard;
    const std::optional<double> plain = worthOf(chosen);
    const bool lastChance = state.end == state.endCount - 1;
    for (const EndSetup pp : {EndSetup::PowerPlayLeft, EndSetup::PowerPlayRight}) {
        const std::optional<double> w = worthOf(pp);
        // With no plain value there is no gain to measure, so no power play is called.
        if (!w || !plain) continue;
        const double needed = lastChance ? 0.0 : POWER_PLAY_GAIN_TO_SPEND;
        // The gain is measured against `plain`, not the current choice. Before the last end, with
        // plain 10, left 40 and right 38, both gain over 25.6, but right does not beat left, so
        // left stays.
        if (*w - *plain > needed && (!isPowerPlay(chosen) || *w > *worthOf(chosen))) chosen = pp;
    }
    log << "set-up of end " << state.end << ":";
    for (std::size_t k = 0; k < END_SETUPS.size(); ++k) {
        if (!worth[k]) continue;
        char value[32];
        std::snprintf(value, sizeof value, " %.1f", *worth[k]);
        log << ' ' << wireName(END_SETUPS[k]) << value;
    }
    log << "; calling " << wireName(chosen) << '\n';
    return chosen;
}

}  // namespace Pebblon::Http
