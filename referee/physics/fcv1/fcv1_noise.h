// The newer servers' execution noise (`normal_dist`) on one shot.
#pragma once

#include "referee/physics/execution_noise.h"

namespace Pebblon::Referee {

// The speed capped at the maximum, then Gaussian noise on the speed and on
// the direction, rounded to single precision as the servers send it.
Shot serverNoisyShot(const Shot& asked, const ServerNoiseSettings& noise, SeededRandom& random);

}  // namespace Pebblon::Referee
