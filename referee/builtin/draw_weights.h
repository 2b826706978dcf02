// The release speed that brings a stone to rest a given distance from the
// release point on an empty sheet, read from a table of straight flights
// flown once for each physics. Aiming a draw by bisection flies forty
// flights; the Monte Carlo baseline aims hundreds of shots a move and
// cannot afford that.
#pragma once

#include <vector>

#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {

class DrawWeights {
public:
    explicit DrawWeights(const ServerPhysics& physics);
    // The speed for a rest at `distance` (m) from the release point; the
    // table's ends for distances outside it.
    double speedFor(double distance) const;

private:
    std::vector<double> speeds_;     // m/s, rising
    std::vector<double> distances_;  // m, rising with the speeds
};

// The table of the physics of `model`, built on first use (thread-safe).
const DrawWeights& drawWeights(PhysicsModel model);

}  // namespace Pebblon::Referee
