#include "referee/rules/mixed_doubles.h"

#include <cassert>

namespace Pebblon::Referee {
namespace {

// The servers' placements, in their frame (m): the guard on the centre line
// at the pattern's distance, the house stone behind the tee; with a power
// play the guard moves out by the pattern's offset and the house stone sits
// at the side of the house, on the tee line's near side.
constexpr std::array<double, POSITIONED_STONES_PATTERNS> GUARD_Y = {35.350, 35.060, 34.435, 34.145, 33.520, 33.230};
constexpr std::array<double, POSITIONED_STONES_PATTERNS> POWER_PLAY_GUARD_X = {1.093, 1.087, 1.073,
                                                                               1.067, 1.053, 1.047};
constexpr double HOUSE_STONE_Y = 38.870;
constexpr double POWER_PLAY_HOUSE_X = 1.219;
constexpr double POWER_PLAY_HOUSE_Y = 38.260;

constexpr int DELIVERIES_PER_SIDE = MIXED_DOUBLES_DELIVERIES / 2;

}  // namespace

const char* endSetupName(EndSetup setup) {
    switch (setup) {
        case EndSetup::CenterGuard: return "center_guard";
        case EndSetup::CenterHouse: return "center_house";
        case EndSetup::PowerPlayLeft: return "pp_left";
        case EndSetup::PowerPlayRight: return "pp_right";
    }
    return "center_house";
}

std::optional<EndSetup> endSetupFromName(std::string_view name) {
    for (const EndSetup s :
         {EndSetup::CenterGuard, EndSetup::CenterHouse, EndSetup::PowerPlayLeft, EndSetup::PowerPlayRight})
        if (name == endSetupName(s)) return s;
    return std::nullopt;
}

Placement placementOf(int pattern, EndSetup setup) {
    assert(pattern >= 0 && pattern < POSITIONED_STONES_PATTERNS);
    const auto p = static_cast<size_t>(pattern);
    if (!isPowerPlay(setup)) return {{0.0, GUARD_Y[p]}, {0.0, HOUSE_STONE_Y}};
    const double side = setup == EndSetup::PowerPlayLeft ? -1.0 : 1.0;
    return {{side * POWER_PLAY_GUARD_X[p], GUARD_Y[p]}, {side * POWER_PLAY_HOUSE_X, POWER_PLAY_HOUSE_Y}};
}

EndSetup grantedSetup(EndSetup asked, int chooser, int end, int regularEnds, const PowerPlayEnds& used) {
    assert(chooser == 0 || chooser == 1);
    if (isPowerPlay(asked) && (used[chooser] || end >= regularEnds)) return EndSetup::CenterHouse;
    return asked;
}

void placeStones(EndStones& stones, int pattern, EndSetup setup) {
    const Placement placed = placementOf(pattern, setup);
    stones[PLACED_GUARD_SLOT] = {recordFromServer(placed.guard), true};
    stones[PLACED_HOUSE_SLOT] = {recordFromServer(placed.house), true};
}

int mixedDoublesThrower(int shotIndex) {
    assert(shotIndex >= 0 && shotIndex < MIXED_DOUBLES_DELIVERIES);
    const int delivery = shotIndex / 2;
    return delivery == 0 || delivery == DELIVERIES_PER_SIDE - 1 ? 0 : 1;
}

}  // namespace Pebblon::Referee
