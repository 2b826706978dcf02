// Mixed doubles on the HTTP servers: the set-up each end opens with, where
// it places the two stones, and how a mixed-doubles end is handed to the
// engine, which plays it as the last ten shots of a sixteen-stone end
// (physics/game_rules.h): delivery k is shot MIXED_DOUBLES_FIRST_SHOT + k,
// and the placed stone is the team's stone thrown just before.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "physics/game_rules.h"
#include "physics/sheet.h"

namespace Pebblon::Http {

enum class EndSetup : uint8_t { CenterGuard, CenterHouse, PowerPlayLeft, PowerPlayRight };
inline constexpr std::array<EndSetup, 4> END_SETUPS{EndSetup::CenterGuard, EndSetup::CenterHouse,
                                                    EndSetup::PowerPlayLeft, EndSetup::PowerPlayRight};

// The word of the end-setup call: `center_guard`, `center_house`, `pp_left`, `pp_right`.
std::string_view wireName(EndSetup setup);
inline bool isPowerPlay(EndSetup setup) {
    return setup == EndSetup::PowerPlayLeft || setup == EndSetup::PowerPlayRight;
}
// The side that chooses throws first only under center_guard.
inline bool chooserThrowsFirst(EndSetup setup) { return setup == EndSetup::CenterGuard; }

// `mixed_doubles_settings` of a state.
struct MixedDoublesSettings {
    std::optional<int> setupTeam;        // who chooses this end's set-up
    int pattern = 0;                     // positioned_stones_pattern
    std::optional<int> powerPlayEnd[2];  // per team, the end it played its power play in
};
inline constexpr int PLACEMENT_PATTERNS = 6;

// Where a set-up places the guard (the stone of the side throwing first) and
// the house stone (the side throwing last), in the servers' frame.
struct PlacedStones {
    fPosXY<double> guard;
    fPosXY<double> house;
};
PlacedStones placedStones(int pattern, EndSetup setup);

// A team's stones in a mixed-doubles state: the placed stone first, then its
// deliveries.
inline constexpr int MIXED_DOUBLES_STONES_PER_TEAM = 1 + MIXED_DOUBLES_DELIVERIES / 2;
// The engine's index of a team's stone `k` of a mixed-doubles state: the
// placed stone is the one thrown just before the first delivery.
inline constexpr int PLACED_STONE_ENGINE_INDEX = MIXED_DOUBLES_FIRST_SHOT / 2 - 1;
constexpr int engineStoneIndex(int k) { return PLACED_STONE_ENGINE_INDEX + k; }

}  // namespace Pebblon::Http
