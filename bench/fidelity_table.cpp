/*
 * Collects shot comparisons into one row per class and prints them as a Markdown table. Adding
 * only sums counts and times and pools the distances. Shares, mean, percentile and maximum are
 * worked out at printing, which leaves the rows unchanged, so more shots may be added afterwards.
 */
#include "bench/fidelity_table.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

namespace Pebblon::Fidelity {

namespace {

constexpr double PERCENT = 100.0;
constexpr double CM_PER_M = 100.0;
constexpr double US_PER_S = 1e6;
constexpr double P95 = 0.95;

// Text beyond 255 characters is cut off, and each value must match its conversion in the format.
std::string line(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

void FidelityTable::add(const ShotComparison& shot) {
    for (int c = 0; c < SHOT_CLASSES; ++c) {
        // A shot counts in every class it holds, so rows overlap and must not be summed.
        if (!shot.inClass[c]) continue;
        Row& row = rows_[c];
        ++row.shots;
        if (shot.sameStonesInPlay) ++row.sameStones;
        if (shot.handedOver) ++row.handedOver;
        row.modelSeconds += shot.modelSeconds;
        row.distances.insert(row.distances.end(), shot.distances.begin(), shot.distances.end());
    }
}

void FidelityTable::print(std::ostream& out) const {
    out << line("| %-18s | %6s | %11s | %8s | %8s | %8s | %9s | %9s |\n", "class", "shots", "same stones", "mean cm",
                "p95 cm", "max cm", "rigid body", "us/shot");
    out << "|--------------------|--------|-------------|----------|----------|----------|-----------|-----------|\n";
    for (int c = 0; c < SHOT_CLASSES; ++c) {
        // A copy, because the sort below reorders the distances and this method is const.
        Row row = rows_[c];
        if (row.shots == 0) {
            out << line("| %-18s | %6d |\n", shotClassName(c), 0);
            continue;
        }
        std::vector<double>& d = row.distances;
        std::sort(d.begin(), d.end());
        const double mean = d.empty() ? 0.0 : std::accumulate(d.begin(), d.end(), 0.0) / d.size();
        // The index rounds down without interpolating: with 10 distances, 0.95 * 9 = 8.55 picks
        // d[8], the second largest.
        const double p95 = d.empty() ? 0.0 : d[static_cast<size_t>(P95 * (d.size() - 1))];
        const double max = d.empty() ? 0.0 : d.back();
        out << line("| %-18s | %6d | %10.2f%% | %8.2f | %8.2f | %8.2f | %8.2f%% | %9.1f |\n", shotClassName(c),
                    row.shots, PERCENT * row.sameStones / row.shots, CM_PER_M * mean, CM_PER_M * p95, CM_PER_M * max,
                    PERCENT * row.handedOver / row.shots, US_PER_S * row.modelSeconds / row.shots);
    }
}

}  // namespace Pebblon::Fidelity
