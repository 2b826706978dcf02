// What a thread that throws shots carries from one shot to the next: its
// execution-noise engine, the contact rule its collisions follow, and the
// diagnostics the simulator keeps for tests and tools. Each search worker
// owns one (in its ThreadTools); a test or a tool makes its own. Nothing in
// it is shared between threads, so no lock is taken.
#pragma once

#include <algorithm>
#include <cstdint>

#include "physics/noise.h"

namespace Pebblon::FastSimulator {

// Which pairs of stones within contact distance collide in the event loop.
// Closing: only a pair whose relative velocity along the line of centres
// brings the two together, and spins stay within MAX_SPIN. Stones stay where
// they are during a collision, so a pair that has just collided still touches
// at the next pass; under this rule it is no event, nor is a pair that
// touches or overlaps and moves apart, nor a resting pair.
// EveryContact: every pair within contact distance collides at every pass,
// moving apart or not, and spin is unbounded. That was the loop's rule before
// it was mended: a pair that had just collided collided again and again, its
// spin growing at every repeat (touching pairs on the sheet ran through the
// event budget). It is kept only so that tests and the fidelity benchmark can
// measure the difference; the search never sets it.
enum class ContactRule { Closing, EveryContact };

// Observability for tests and tools; never read by the search.
struct ShotDiagnostics {
    // Shots handed to a rigid-body finish, on either ice (the fcv1 model
    // counts its plain stepping of a cluster here).
    uint64_t rigidBodyHandOvers = 0;
    // Pairs the event loop found within contact distance that were not
    // approaching (skipped under Closing, collided under EveryContact).
    uint64_t nonClosingContacts = 0;
    // Collisions that left a spin beyond MAX_SPIN (bounded under Closing,
    // left under EveryContact).
    uint64_t spinsBeyondBound = 0;
    // Kinetic energy per unit mass (1/2 of the sum of squared speeds, J/kg)
    // of the stones, noted after every collision of the one-stone path and of
    // the event loop and after every step of the rigid-body finish; the
    // largest since the watch was reset. Speeds only fall between those
    // points. The watch is off, and the sums are not taken, until it is first
    // reset: the search's workers never pay for it.
    double peakKineticEnergy = 0.0;
    bool kineticEnergyWatched = false;

    void resetKineticEnergyWatch() {
        peakKineticEnergy = 0.0;
        kineticEnergyWatched = true;
    }
    void noteKineticEnergy(double joulesPerKg) { peakKineticEnergy = std::max(peakKineticEnergy, joulesPerKg); }
};

struct ShotState {
    // Seed 1 until seeded: production seeds it from the random device
    // (noiseEngineFromDevice), tests and benches from fixed seeds.
    NoiseEngine noise;
    ContactRule contactRule = ContactRule::Closing;
    ShotDiagnostics diagnostics;
};

}  // namespace Pebblon::FastSimulator
