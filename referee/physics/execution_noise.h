// Execution noise: the thrower misses the point a reference tee draw aims at
// by a Gaussian error across and along the line of delivery, and that miss,
// turned into a change of release velocity, is added to the asked shot.
#pragma once

#include <cstdint>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

// The execution noise of the newer servers (`normal_dist`): the asked speed
// is capped at `maxSpeed`, then Gaussian noise is added to the speed and the
// direction of the throw.
struct ServerNoiseSettings {
    double maxSpeed = 4.0;       // m/s
    double speedSigma = 0.0076;  // m/s
    double angleSigma = 0.0018;  // rad
};

struct NoiseSettings {
    double acrossSigma = 0.0725;  // m, standard deviation across the line of delivery
    double alongSigma = 0.29;     // m, standard deviation along it
};

// A small deterministic generator (SplitMix64), so that a seed reproduces a
// match on any platform and standard library.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniformOpen();  // in (0, 1)
    double gaussian();     // standard normal (Box-Muller)

private:
    uint64_t state_;
};

// Mixes a match seed with indices into an independent stream seed.
uint64_t mixSeed(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0);

// Velocity of a straight (curl-free) draw that would come to rest at `offset`
// from the release point: speed sqrt(2 * friction * distance) along it.
Point straightDrawVelocity(Point offset);

// The asked shot with the velocity error of the given miss applied: metres
// across the line of delivery (positive towards +x) and along it (positive:
// further down the sheet).
Shot applyMiss(const Shot& asked, double across, double along);

// Draws a miss from `random` and applies it.
Shot perturbShot(const Shot& asked, const NoiseSettings& settings, SeededRandom& random);

}  // namespace Pebblon::Referee
