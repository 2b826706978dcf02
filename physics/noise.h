// The random draws behind execution noise, on either ice: every simulated
// throw misses the requested release velocity the way a real delivery does,
// and each ice (physics/ice.h) turns one draw of four uniform variates into
// its own errors.
//
// Every thread that throws owns one minimal-standard generator (x <- 16807 x
// mod 2^31-1) in its ShotState (physics/shot_state.h): each search worker
// seeds its own from the random device when it starts, so no two search
// threads ever draw from one engine and no lock is taken.
#pragma once

#include <cstdint>
#include <random>

namespace Pebblon::FastSimulator {

using NoiseEngine = std::minstd_rand0;  // multiplier 16807, modulus 2147483647

// An engine seeded from one value of the random device: what production
// throws with.
NoiseEngine noiseEngineFromDevice();

// Restarts `engine` from `seed`: seed mod 2147483647, with 1 in place of 0.
// Tests and benches call this to make throws reproducible.
void seedNoiseEngine(NoiseEngine& engine, uint64_t seed);

// Engine seed from one random-device value: value mod 2147483647, 0 -> 1.
uint32_t noiseSeedFromDevice(uint32_t deviceValue);

// Uniform variate in [0, 1) made from two consecutive outputs x1, x2 as
// ((x1 - 1) + (x2 - 1) * 2147483646) * 2.1684043490099767e-19.
double dist(NoiseEngine& engine);

// The four uniform variates of one throw.
struct NoiseDraw {
    double u1, u2, u3, u4;
};

NoiseDraw drawNoise(NoiseEngine& engine);

}  // namespace Pebblon::FastSimulator
