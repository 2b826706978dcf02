#include "referee/physics/execution_noise.h"

#include <cmath>
#include <numbers>

namespace Pebblon::Referee {
namespace {

// The reference shot: a tee draw whose straight aiming line meets the tee
// line this far to the -x side, so that its curl brings it to the tee.
constexpr double REFERENCE_AIM_OFFSET = 1.22;  // m

}  // namespace

uint64_t SeededRandom::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double SeededRandom::uniformOpen() {
    // 53 random bits, shifted half a step off zero.
    return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53;
}

double SeededRandom::gaussian() {
    const double u1 = uniformOpen();
    const double u2 = uniformOpen();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

uint64_t mixSeed(uint64_t seed, uint64_t a, uint64_t b, uint64_t c) {
    SeededRandom r(seed ^ (a * 0x9e3779b97f4a7c15ULL));
    uint64_t h = r.next();
    SeededRandom s(h ^ (b * 0xc2b2ae3d27d4eb4fULL) ^ (c * 0x165667b19e3779f9ULL));
    return s.next();
}

Point straightDrawVelocity(Point offset) {
    const double distance = std::hypot(offset.x, offset.y);
    if (distance == 0.0) return {0.0, 0.0};
    const double speed = std::sqrt(2.0 * ICE_FRICTION * distance);
    return {speed * offset.x / distance, speed * offset.y / distance};
}

Shot applyMiss(const Shot& asked, double across, double along) {
    const Point aim{-REFERENCE_AIM_OFFSET, TEE_Y - RELEASE_Y};
    const double length = std::hypot(aim.x, aim.y);
    const Point forward{aim.x / length, aim.y / length};
    const Point sideways{-forward.y, forward.x};
    const Point missed{aim.x + across * sideways.x + along * forward.x,
                       aim.y + across * sideways.y + along * forward.y};
    const Point aimedVelocity = straightDrawVelocity(aim);
    const Point missedVelocity = straightDrawVelocity(missed);
    Shot thrown = asked;
    // The thrower misses the asked shot the way the reference draw misses its point.
    thrown.vx += missedVelocity.x - aimedVelocity.x;
    thrown.vy += missedVelocity.y - aimedVelocity.y;
    return thrown;
}

Shot perturbShot(const Shot& asked, const NoiseSettings& settings, SeededRandom& random) {
    const double across = random.gaussian() * settings.acrossSigma;
    const double along = random.gaussian() * settings.alongSigma;
    if (across == 0.0 && along == 0.0) return asked;
    return applyMiss(asked, across, along);
}

}  // namespace Pebblon::Referee
