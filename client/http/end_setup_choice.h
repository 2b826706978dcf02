// The set-up of a mixed-doubles end, chosen by measurement: each set-up
// this side may call is played out from its first delivery by the engine's
// own search, and the one worth most to this side is called. The power play
// (once a match, never in an extra end) is kept for an end where it gains
// clearly over the plain set-ups, or spent in the last regular end.
#pragma once

#include <cstdint>
#include <ostream>

#include "client/http/http_state.h"
#include "search/engine.h"

namespace Pebblon::Http {

// ms a set-up's search may take: the servers do not charge the choice to
// either clock, but the other side waits for it.
inline constexpr uint64_t SETUP_SEARCH_MS = 1000;
// Raw end-reward units (a tenth of a point early in the game, a tenth of the
// winning chance late): what a power play must gain before the last regular
// end to be spent there.
inline constexpr double POWER_PLAY_GAIN_TO_SPEND = 25.6;

// Whether `team` may still call a power play in the state's end.
bool powerPlayAvailable(const HttpState& state, int team);

// The decision input of the end's first delivery after `setup` chosen by
// `team` (the state of a mixed-doubles end before its set-up).
Brumo::DecisionInput inputAfterSetup(const HttpState& state, int team, EndSetup setup);

// The set-up `team` calls; what each set-up was found worth goes to `log`.
EndSetup chooseEndSetup(Engine& engine, const HttpState& state, int team, std::ostream& log);

}  // namespace Pebblon::Http
