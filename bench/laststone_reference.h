// The reference for a last-stone problem: an exhaustive one-ply search in the
// referee's own physics. Every shot of a grid over both curls is thrown once
// without noise; the grid's values, smoothed by the referee's noise, pick the
// candidates that are then thrown many times with noise, and the best of
// those, thrown again with a fresh stream, is the reference value.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/laststone_value.h"

namespace Pebblon::LastStone {

struct ReferenceSettings {
    double drawStepAcrossM = 0.10;  // m, between draw targets across the sheet
    double drawStepAlongM = 0.30;   // m, between draw targets along it
    double hitStepAcrossM = 0.05;   // m, between the lines of the hits
    // The hits' weights: where the stone would stop on empty ice, in metres
    // past the tee. 25 m is a heavy hit beyond an engine whose shots stop
    // at about 33 m/s; give lighter weights to ask what is best within it.
    std::vector<double> hitWeightsPastTeeM = {3.0, 10.0, 25.0};
    int screenKeep = 12;    // candidates thrown with noise after the grid
    int screenThrows = 96;  // noisy throws of each of them
    int finalKeep = 3;      // candidates thrown again for the reference value
    int finalThrows = 256;  // noisy throws of each of those, and of the engine's shot
};

struct Reference {
    Referee::Shot best;
    ShotValue value;              // of `best`, on the final stream
    double bestExactValue = 0.0;  // best value of the grid without noise
    int gridShots = 0;
};

// The grid: draws to targets from just behind the back line to the hog
// line, and hits aimed at targets beyond the back line at three weights.
std::vector<Referee::Shot> referenceGrid(const ReferenceSettings& settings);

// `finalStream` seeds the final throws; value an engine's shot with the same
// stream to compare it with the reference on the same misses.
Reference findReference(const Referee::EndStones& before, const ReferenceSettings& settings,
                        const ValueSettings& values, uint64_t screenStream, uint64_t finalStream);

}  // namespace Pebblon::LastStone
