/*
 * Flies a series of draws at evenly spaced speeds and keeps, for each that went farther than the
 * last kept, its speed and resting distance. A lookup then inverts that table, searching by
 * distance and interpolating the speed linearly. The tables are kept once for each physics, so
 * callers share them by reference.
 */
#include "referee/builtin/draw_weights.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "referee/builtin/per_physics.h"
#include "referee/physics/aiming.h"

namespace Pebblon::Referee {
namespace {

constexpr double LOWEST_SPEED = 0.5;  // m/s
constexpr int SPEED_SAMPLES = 512;
// Rests further than this from the release point are off any sheet: the
// table stops there.
constexpr double FARTHEST_REST = 50.0;  // m

}  // namespace

DrawWeights::DrawWeights(const ServerPhysics& physics) {
    const double highest = physics.highestDrawSpeed();
    for (int i = 0; i < SPEED_SAMPLES; ++i) {
        const double speed = LOWEST_SPEED + (highest - LOWEST_SPEED) * i / (SPEED_SAMPLES - 1);
        const Point rest = restingOffset(speed, 0, physics);
        const double distance = std::hypot(rest.x, rest.y);
        // Strictly rising distances keep the divisor in speedFor above zero.
        if (!distances_.empty() && distance <= distances_.back()) continue;  // keep the table rising
        speeds_.push_back(speed);
        distances_.push_back(distance);
        if (distance > FARTHEST_REST) break;
    }
    assert(speeds_.size() >= 2);
}

double DrawWeights::speedFor(double distance) const {
    const auto above = std::upper_bound(distances_.begin(), distances_.end(), distance);
    // Outside the table the end speeds answer, so `i` below is at least 1 and both neighbours
    // exist. A distance halfway between two entries gets the speed halfway between theirs.
    if (above == distances_.begin()) return speeds_.front();
    if (above == distances_.end()) return speeds_.back();
    const size_t i = static_cast<size_t>(above - distances_.begin());
    const double f = (distance - distances_[i - 1]) / (distances_[i] - distances_[i - 1]);
    return speeds_[i - 1] + f * (speeds_[i] - speeds_[i - 1]);
}

const DrawWeights& drawWeights(PhysicsModel model) {
    return oncePerPhysics<DrawWeights>(model, [](PhysicsModel m) { return DrawWeights(serverPhysics(m)); });
}

}  // namespace Pebblon::Referee
