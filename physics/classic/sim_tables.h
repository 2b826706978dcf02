// The classic ice's tables: a lone stone's free motion, integrated once at
// start-up and answered afterwards by look-ups. One ClassicTables object
// (about 8.9 MB, on the heap) belongs to whoever owns the game's context;
// boards and the shot conversions reach it through the classic ice
// (physics/classic/classic_ice.h).
//
// FV_FRTable: straight-line range of a stone by speed.
// FR_FVTable: speed a stone needs for a straight-line range.
// V_ALLTable: rest of the path by speed, for a spin-0 stone, in the frame in
//   which it arrives at rest travelling +y: displacement to the resting point,
//   turn (minus the direction of motion at that speed) and time left.
// Spin 1 is the mirror image: negate dx and turn.
//
// The builders write only their own table and read none; nothing may read a
// table before all three have finished. Afterwards every thread reads them
// without locking.
#pragma once

#include <memory>

#include "physics/sheet.h"

namespace Pebblon::FastSimulator {

struct PathEntry {
    double dx;    // m, to the resting point (arrival frame)
    double dy;    // m
    double turn;  // rad, minus the direction of motion at this speed
    double time;  // s until the stone stops
};
static_assert(sizeof(PathEntry) == 32);

inline constexpr int SPEED_TABLE_SIZE = 16388;  // FV_FRTable entries
inline constexpr int RANGE_TABLE_SIZE = 16388;  // FR_FVTable entries
inline constexpr int PATH_TABLE_SIZE = 262148;  // V_ALLTable entries

// Index steps of the tables and their inverses (the look-ups multiply by the
// inverse to find the index, then divide by the step to interpolate).
inline constexpr double SPEED_STEP = 0.002059491144705357;         // m/s, FV_MAX / 16384
inline constexpr double SPEED_STEP_INV = 485.5568340610981;        // 1 / SPEED_STEP
inline constexpr double RANGE_STEP = 0.00299072265625;             // m, 49 / 16384
inline constexpr double RANGE_STEP_INV = 334.3673469387755;        // 1 / RANGE_STEP
inline constexpr double PATH_SPEED_STEP = 0.00013634759107533482;  // m/s, (FV_MAX + 2) / 262144
inline constexpr double PATH_SPEED_STEP_INV = 7334.196314825097;   // 1 / PATH_SPEED_STEP

// Time steps of the backward integration: FV_FRTable takes 256 steps per
// entry, so each step gains about 2K = SPEED_STEP / 256 of speed.
inline constexpr double SPEED_TABLE_DT = 6.698927787859405e-07;  // s, FV_MAX / (16384 * 256 * FRICTION)
inline constexpr int SPEED_TABLE_STEPS_PER_ENTRY = 256;
inline constexpr double FINE_DT = 1.0 / 700000.0;  // s, FR_FVTable and V_ALLTable

// Bad input never indexes outside a table: NaN and negative arguments read
// entry 0 (speed or range 0), arguments past the top read the last entry, or
// last interpolation pair, that exists. Valid arguments are unaffected.
inline constexpr double SPEED_LOOKUP_LIMIT = FV_MAX;                               // m/s
inline constexpr double RANGE_LOOKUP_LIMIT = (RANGE_TABLE_SIZE - 2) * RANGE_STEP;  // m, ~49.006
inline constexpr double LAST_PATH_INDEX = PATH_TABLE_SIZE - 1;

// Constants of one backward step of duration dt: half-kick K = FRICTION dt / 2
// along the motion, L = K CURL_RATE across it, and the seed speed given to a
// stone at rest, 0.00005 K. Computed in long double like the integration.
struct BackwardStepConstants {
    long double dt;   // s
    long double K;    // m/s
    long double L;    // m/s
    long double eps;  // m/s
};
BackwardStepConstants backwardStepConstants(double dt);

// Linear interpolation in an evenly spaced table, argument clamped to
// [0, limit] (NaN -> 0) so that entries i and i + 1 always exist.
inline double interpolateTable(const double* table, double x, double limit, double step, double stepInv) {
    x = x > 0.0 ? x : 0.0;
    x = x < limit ? x : limit;
    const int i = static_cast<int>(x * stepInv);
    const double f = (x - i * step) / step;
    return (1.0 - f) * table[i] + f * table[i + 1];
}

// V_ALLTable index of speed v, truncated (no interpolation).
inline int pathIndex(double v) {
    double k = v * PATH_SPEED_STEP_INV;
    k = k > 0.0 ? k : 0.0;  // also NaN -> 0
    k = k < LAST_PATH_INDEX ? k : LAST_PATH_INDEX;
    return static_cast<int>(k);
}

struct ClassicTables {
    double FV_FRTable[SPEED_TABLE_SIZE];
    double FR_FVTable[RANGE_TABLE_SIZE];
    PathEntry V_ALLTable[PATH_TABLE_SIZE];

    // Straight-line range of a stone launched at speed v (speeds above
    // FV_MAX answer as FV_MAX).
    double rangeOfSpeed(double v) const {
        return interpolateTable(FV_FRTable, v, SPEED_LOOKUP_LIMIT, SPEED_STEP, SPEED_STEP_INV);
    }

    // Speed a stone needs to stop R metres (straight line) from its start.
    double speedOfRange(double R) const {
        return interpolateTable(FR_FVTable, R, RANGE_LOOKUP_LIMIT, RANGE_STEP, RANGE_STEP_INV);
    }

    const PathEntry& pathEntry(double v) const { return V_ALLTable[pathIndex(v)]; }
};
static_assert(sizeof(ClassicTables) ==
              8 * SPEED_TABLE_SIZE + 8 * RANGE_TABLE_SIZE + sizeof(PathEntry) * PATH_TABLE_SIZE);

void initV_R(ClassicTables& tables);  // fills FV_FRTable
void initR_V(ClassicTables& tables);  // fills FR_FVTable
void initALL(ClassicTables& tables);  // fills V_ALLTable

// A new set of tables, filled by the three builders on three threads,
// started and joined in order.
std::unique_ptr<ClassicTables> buildClassicTables();

}  // namespace Pebblon::FastSimulator
