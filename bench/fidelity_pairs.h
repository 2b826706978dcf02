// Touching-pair shots for the fidelity bench, made up rather than taken from
// games: on the newer servers' ice stones bounce apart, so games seldom leave
// two stones in contact, and the model's handling of such pairs would go
// unmeasured. Each case places a pair in contact in or near the house (and a
// few other stones), aims a shot at it with the referee's own aiming, and
// adds the referee's noise of that physics, so the shot is as thrown.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/fidelity_shots.h"
#include "referee/physics/execution_noise.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Fidelity {

// Surface gap of a generated pair (m): drawn from 0 to this.
inline constexpr double PAIR_GAP_MAX = 0.0005;
// Other stones placed around the pair: from 0 to this many.
inline constexpr int PAIR_OTHER_STONES_MAX = 3;

// One case: the pair (either colour each), up to three other stones, none
// overlapping, and the thrown stone either hitting a stone of the pair (a
// point within a stone radius of its centre, from a soft tap to a firm
// takeout, either curl) or drawn to rest against it.
RecordedShot touchingPairShot(Referee::PhysicsModel physics, Referee::SeededRandom& random);

// `count` cases from one stream seeded with `seed`: the same arguments give
// the same shots.
std::vector<RecordedShot> touchingPairShots(int count, Referee::PhysicsModel physics, uint64_t seed);

}  // namespace Pebblon::Fidelity
