// Mixed doubles, the newest servers' second game: each side has one stone
// placed before the end and five deliveries (ten an end). An end begins with
// a setup call by the side whose turn it is to choose: `center_guard` (the
// chooser throws first and owns the guard), `center_house` (the chooser has
// the last stone and owns the house stone), or a power play (`pp_left`,
// `pp_right`: as `center_house`, both stones moved to one side), once per
// side per game and never in an extra end; a power play refused becomes
// `center_house`. Whatever the setup, the side throwing first owns the
// guard and the side with the hammer the house stone.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "referee/physics/server_frame.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

enum class EndSetup { CenterGuard, CenterHouse, PowerPlayLeft, PowerPlayRight };

// The setup as the servers' `request` names it: center_guard, center_house, pp_left, pp_right.
const char* endSetupName(EndSetup setup);
std::optional<EndSetup> endSetupFromName(std::string_view name);
inline bool isPowerPlay(EndSetup setup) {
    return setup == EndSetup::PowerPlayLeft || setup == EndSetup::PowerPlayRight;
}

// The placed stones' slots in an end's stones: after the ten deliveries, so
// that slot k stays the k-th stone delivered and the slots' parity stays the
// owner (even: the side throwing first, which owns the guard; odd: the
// hammer, which owns the house stone).
inline constexpr int PLACED_GUARD_SLOT = FIRST_PLACED_SLOT;
inline constexpr int PLACED_HOUSE_SLOT = FIRST_PLACED_SLOT + 1;
static_assert(PLACED_GUARD_SLOT == MIXED_DOUBLES_DELIVERIES);
static_assert(PLACED_GUARD_SLOT % 2 == 0 && PLACED_HOUSE_SLOT % 2 == 1 && PLACED_HOUSE_SLOT < STONES_PER_END);

inline constexpr int POSITIONED_STONES_PATTERNS = 6;  // patterns 0 to 5
// The side that chooses the setup of the first end (team1).
inline constexpr int FIRST_END_CHOOSER = 1;

// Where the placed stones go, in the servers' frame (m).
struct Placement {
    Point guard;
    Point house;
};
Placement placementOf(int pattern, EndSetup setup);

// The end (from 0) in which each side used its power play, if it did.
using PowerPlayEnds = std::array<std::optional<int>, 2>;

// Where a game of mixed doubles stands between ends: who chooses the next
// setup, what was chosen for the end being played, and the power plays used.
struct MixedDoublesPlay {
    int chooser = FIRST_END_CHOOSER;
    std::optional<EndSetup> setup;  // none until the end is set up
    PowerPlayEnds powerPlays{};
};

// The chooser of the next end: the side that did not score, or after a blank
// end (`scoringSide` -1) the side that did not choose this one.
inline int nextChooser(int chooser, int scoringSide) { return scoringSide < 0 ? 1 - chooser : 1 - scoringSide; }

// What `asked` by `chooser` in end `end` of a game of `regularEnds` becomes:
// a power play the side has used, or asked in an extra end, is `center_house`.
EndSetup grantedSetup(EndSetup asked, int chooser, int end, int regularEnds, const PowerPlayEnds& used);

// The side with the hammer under `setup` chosen by `chooser`.
inline int hammerOfSetup(EndSetup setup, int chooser) { return setup == EndSetup::CenterGuard ? 1 - chooser : chooser; }

// Puts the placed stones of `setup` under `pattern` into `stones` (the record's frame).
void placeStones(EndStones& stones, int pattern, EndSetup setup);

// Which of a side's throwers throws delivery `shotIndex` (0-9) of the end:
// player1 (0) the side's first and fifth, player2 (1) the second to fourth.
int mixedDoublesThrower(int shotIndex);

}  // namespace Pebblon::Referee
