// The fcv1 ice's free motion of a lone stone, integrated once and answered
// afterwards by look-ups. Under that ice the deceleration and the curl rate
// depend on the speed only (the curl also on the sign of the spin), so the
// rest of a path from a given speed is one table entry, as long as the stone
// keeps some spin. The spin wears off on the way; the table also holds how
// much spin a stone uses from each speed down to rest, so that a stone whose
// spin runs out first can be followed as a curl down to the speed where its
// spin is gone and a straight run from there.
//
// Entries describe a stone that turns towards +x (spin 0, `cw`), in the
// frame in which it arrives at rest travelling +y, as the classic tables do;
// a stone turning the other way is the mirror image.
#pragma once

#include <vector>

namespace Pebblon {

struct Fcv1PathEntry {
    double dx;    // m, to the resting point (arrival frame)
    double dy;    // m
    double turn;  // rad, direction at rest minus direction at this speed
    double time;  // s until the stone stops
    double arc;   // m, length of the path left
    double spin;  // rad/s of spin the stone uses until it stops
};
static_assert(sizeof(Fcv1PathEntry) == 48);

// Top speed of the tables: above the servers' largest shot (4 m/s) with the
// noise on top of it; faster stones are looked up as this speed.
inline constexpr double FCV1_TABLE_TOP_SPEED = 5.0;  // m/s
inline constexpr int FCV1_SPEED_ENTRIES = 65536;     // intervals of the speed grid
inline constexpr int FCV1_ARC_ENTRIES = 65536;       // intervals of the arc-length grid
inline constexpr int FCV1_TIME_ENTRIES = 65536;      // intervals of the time grid

class Fcv1Tables {
public:
    // Integrates the path from the top speed to rest in the servers' 1 ms
    // steps (in double) and resamples it by speed and by arc length.
    Fcv1Tables();

    // The rest of the path from speed v (clamped to [0, top]), interpolated.
    Fcv1PathEntry entry(double v) const;
    // Length of the path from speed v to rest.
    double arcOfSpeed(double v) const;
    // The speed whose path to rest is `arc` long (clamped to the table).
    double speedOfArc(double arc) const;
    // The speed from which a stone uses `spin` until rest (the inverse of
    // entry(v).spin; 0 for spin <= 0).
    double speedOfSpinLeft(double spin) const;
    // The speed from which a stone takes `time` seconds to stop (clamped to the table).
    double speedOfTimeLeft(double time) const;

    double topArc() const { return topArc_; }

private:
    std::vector<Fcv1PathEntry> bySpeed_;  // FCV1_SPEED_ENTRIES + 1 entries, speed i * speedStep_
    std::vector<double> speedByArc_;      // FCV1_ARC_ENTRIES + 1 entries, arc i * arcStep_
    std::vector<double> speedByTime_;     // FCV1_TIME_ENTRIES + 1 entries, time i * timeStep_
    double speedStep_;
    double arcStep_;
    double timeStep_;
    double topArc_;
};

}  // namespace Pebblon
