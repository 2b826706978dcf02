#include "bench/laststone_reference.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

#include "bench/laststone_positions.h"
#include "referee/physics/aiming.h"

namespace Pebblon::LastStone {
namespace {

using Referee::Point;
using Referee::Shot;

constexpr double HALF_SPAN_ACROSS_M = 2.1;   // m either side of the centre line; the sheet's edge is 2.375
constexpr double DRAW_BEHIND_BACK_M = 0.3;   // m, deepest draw target behind the back line
constexpr double DRAW_SHORT_OF_HOG_M = 0.3;  // m, shortest draw target in front of the hog line
constexpr double SMOOTHING_REACH_SIGMAS = 3.0;

// A shot of the grid with its place, so that neighbours can be found.
struct GridShot {
    Shot shot;
    double across;  // m, target x
    double along;   // m, target y
    int row;        // rows share spin and family; neighbours are in the same row set
    bool isHit;
};

std::vector<double> steps(double from, double to, double step) {
    std::vector<double> values;
    const int count = static_cast<int>(std::floor((to - from) / step + 1e-9)) + 1;
    for (int i = 0; i < count; ++i) values.push_back(from + i * step);
    return values;
}

std::vector<GridShot> gridShots(const ReferenceSettings& settings) {
    std::vector<GridShot> grid;
    const double left = Referee::TEE_X - HALF_SPAN_ACROSS_M, right = Referee::TEE_X + HALF_SPAN_ACROSS_M;
    for (int spin = 0; spin < 2; ++spin) {
        const std::vector<double> drawRows = steps(Referee::BACK_LINE_Y - DRAW_BEHIND_BACK_M,
                                                   Referee::HOG_LINE_Y - DRAW_SHORT_OF_HOG_M, settings.drawStepAlongM);
        for (double y : drawRows)
            for (double x : steps(left, right, settings.drawStepAcrossM))
                grid.push_back({Referee::drawTo({x, y}, spin, suitePhysics()), x, y, spin, false});
        int weight = 0;
        for (double past : settings.hitWeightsPastTeeM) {
            const double y = Referee::TEE_Y - past;  // the house is at smaller y than the release
            for (double x : steps(left, right, settings.hitStepAcrossM))
                grid.push_back({Referee::drawTo({x, y}, spin, suitePhysics()), x, y, 2 + 2 * weight + spin, true});
            ++weight;
        }
    }
    return grid;
}

// The value a grid shot is expected to have under noise, estimated from its
// neighbours' exact values: the noise moves a draw's stopping point by about
// its across and along sigmas, a hit's line by the across sigma.
std::vector<double> smoothed(const std::vector<GridShot>& grid, const std::vector<double>& exact,
                             const Referee::NoiseSettings& noise) {
    std::vector<double> out(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        double weighted = 0.0, weights = 0.0;
        for (size_t j = 0; j < grid.size(); ++j) {
            if (grid[j].row != grid[i].row && (grid[i].isHit || grid[j].isHit)) continue;
            if (grid[j].shot.spin != grid[i].shot.spin) continue;
            const double dx = (grid[j].across - grid[i].across) / noise.acrossSigma;
            const double dy = grid[i].isHit ? 0.0 : (grid[j].along - grid[i].along) / noise.alongSigma;
            if (std::abs(dx) > SMOOTHING_REACH_SIGMAS || std::abs(dy) > SMOOTHING_REACH_SIGMAS) continue;
            const double w = std::exp(-0.5 * (dx * dx + dy * dy));
            weighted += w * exact[j];
            weights += w;
        }
        out[i] = weighted / weights;
    }
    return out;
}

// Indices of the `keep` largest values.
std::vector<size_t> bestIndices(const std::vector<double>& values, int keep) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t n = std::min(order.size(), static_cast<size_t>(keep));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&](size_t a, size_t b) { return values[a] > values[b]; });
    order.resize(n);
    return order;
}

}  // namespace

std::vector<Shot> referenceGrid(const ReferenceSettings& settings) {
    std::vector<Shot> shots;
    for (const GridShot& g : gridShots(settings)) shots.push_back(g.shot);
    return shots;
}

Reference findReference(const Referee::EndStones& before, const ReferenceSettings& settings,
                        const ValueSettings& values, uint64_t screenStream, uint64_t finalStream) {
    assert(settings.screenKeep >= settings.finalKeep && settings.finalKeep >= 1);
    const std::vector<GridShot> grid = gridShots(settings);
    std::vector<double> exact(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) exact[i] = exactValue(before, grid[i].shot, values);

    Reference reference;
    reference.gridShots = static_cast<int>(grid.size());
    reference.bestExactValue = *std::max_element(exact.begin(), exact.end());

    const std::vector<size_t> screened = bestIndices(smoothed(grid, exact, values.noise), settings.screenKeep);
    std::vector<double> screenedMeans;
    for (size_t i : screened)
        screenedMeans.push_back(noisyValue(before, grid[i].shot, settings.screenThrows, screenStream, values).mean);

    for (size_t k : bestIndices(screenedMeans, settings.finalKeep)) {
        const Shot& shot = grid[screened[k]].shot;
        const ShotValue v = noisyValue(before, shot, settings.finalThrows, finalStream, values);
        if (v.mean > reference.value.mean || reference.value.throws == 0) {
            reference.best = shot;
            reference.value = v;
        }
    }
    return reference;
}

}  // namespace Pebblon::LastStone
