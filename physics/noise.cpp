/*
 * Seeds the noise engine and draws uniforms from it, two engine outputs to a uniform and four
 * uniforms to a draw.
 */
#include "physics/noise.h"

namespace Pebblon::FastSimulator {

namespace {

constexpr uint32_t LCG_MODULUS = 2147483647u;
constexpr double OUTPUT_SPAN = 2147483646.0;                 // outputs are 1..2147483646
constexpr double INV_SPAN_SQUARED = 2.1684043490099767e-19;  // 1 / 2147483646^2

}  // namespace

uint32_t noiseSeedFromDevice(uint32_t deviceValue) {
    const uint32_t seed = deviceValue % LCG_MODULUS;
    return seed == 0 ? 1u : seed;
}

NoiseEngine noiseEngineFromDevice() {
    std::random_device device;
    return NoiseEngine(noiseSeedFromDevice(device()));
}

void seedNoiseEngine(NoiseEngine& engine, uint64_t seed) {
    // Reduced in 64 bits before narrowing, so the high half counts: 4294967296 gives 2, where
    // narrowing first would give 0.
    const uint32_t s = static_cast<uint32_t>(seed % LCG_MODULUS);
    engine.seed(s == 0 ? 1u : s);
}

double dist(NoiseEngine& engine) {
    const double x1 = static_cast<double>(engine());
    const double x2 = static_cast<double>(engine());
    // x1 - 1 is the low digit and x2 - 1 the high one in base 2147483646; both outputs at 1 give
    // exactly 0.
    return ((x1 - 1.0) + (x2 - 1.0) * OUTPUT_SPAN) * INV_SPAN_SQUARED;
}

NoiseDraw drawNoise(NoiseEngine& engine) {
    NoiseDraw d;
    d.u1 = dist(engine);
    d.u2 = dist(engine);
    d.u3 = dist(engine);
    d.u4 = dist(engine);
    return d;
}

}  // namespace Pebblon::FastSimulator
