#include "referee/physics/fcv1/fcv1_noise.h"

#include <algorithm>
#include <cmath>

#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {
Shot serverNoisyShot(const Shot& asked, const ServerNoiseSettings& noise, SeededRandom& random) {
    const ServerShot s = serverShotFromRecord(asked);
    // Without noise (the servers' `identical` throwers) the shot goes as asked.
    if (noise.speedSigma == 0.0 && noise.angleSigma == 0.0 && std::hypot(s.vx, s.vy) <= noise.maxSpeed) return asked;
    // A negative speed would throw the stone backwards: it stays in the hand at 0.
    const double speed =
        std::max(std::min(std::hypot(s.vx, s.vy), noise.maxSpeed) + random.gaussian() * noise.speedSigma, 0.0);
    const double direction = std::atan2(s.vy, s.vx) + random.gaussian() * noise.angleSigma;
    Shot thrown = recordShotFromServer(
        {singlePrecision(speed * std::cos(direction)), singlePrecision(speed * std::sin(direction)), s.ccw});
    thrown.spinSize = asked.spinSize;  // the noise leaves the spin alone
    return thrown;
}

}  // namespace Pebblon::Referee
