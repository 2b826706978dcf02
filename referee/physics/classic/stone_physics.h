// The referee's simulator: one Box2D world per shot, 1 ms steps, the ice
// applied to every moving stone after each step until every stone rests.
#pragma once

#include <array>

#include "referee/physics/sheet_geometry.h"
#include "referee/physics/throw_result.h"
#include "referee/physics/stone_paths.h"

namespace Pebblon::Referee {

// Delivers stone `slot` from the release point with `shot` (velocity after
// noise) among the stones in play. Stones marked in `protectedSlots` must not
// leave play: if one does, the simulation stops and reports it. A recorder,
// when given, sees every stone in play at every step.
ThrowResult simulateThrow(const EndStones& before, int slot, const Shot& shot,
                          const std::array<bool, STONES_PER_END>& protectedSlots,
                          StonePathRecorder* recorder = nullptr);

}  // namespace Pebblon::Referee
