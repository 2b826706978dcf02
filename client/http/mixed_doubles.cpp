#include "client/http/mixed_doubles.h"

#include <cassert>

namespace Pebblon::Http {

namespace {

// m, the servers' frame: the guard's distance down the sheet by pattern, the
// power play's guard beside the centre line by pattern, the house stones.
constexpr double GUARD_Y[PLACEMENT_PATTERNS] = {35.350, 35.060, 34.435, 34.145, 33.520, 33.230};
constexpr double POWER_PLAY_GUARD_X[PLACEMENT_PATTERNS] = {1.093, 1.087, 1.073, 1.067, 1.053, 1.047};
constexpr double HOUSE_STONE_Y = 38.870;
constexpr double POWER_PLAY_HOUSE_X = 1.219;
constexpr double POWER_PLAY_HOUSE_Y = 38.260;

}  // namespace

std::string_view wireName(EndSetup setup) {
    switch (setup) {
        case EndSetup::CenterGuard: return "center_guard";
        case EndSetup::CenterHouse: return "center_house";
        case EndSetup::PowerPlayLeft: return "pp_left";
        case EndSetup::PowerPlayRight: return "pp_right";
    }
    return "center_house";
}

PlacedStones placedStones(int pattern, EndSetup setup) {
    assert(pattern >= 0 && pattern < PLACEMENT_PATTERNS);
    if (!isPowerPlay(setup)) return {{0.0, GUARD_Y[pattern]}, {0.0, HOUSE_STONE_Y}};
    const double side = setup == EndSetup::PowerPlayLeft ? -1.0 : 1.0;
    return {{side * POWER_PLAY_GUARD_X[pattern], GUARD_Y[pattern]}, {side * POWER_PLAY_HOUSE_X, POWER_PLAY_HOUSE_Y}};
}

}  // namespace Pebblon::Http
