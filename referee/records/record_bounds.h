// The numbers a game record may hold. Records come from files that may have
// been edited by hand, and what a replay computes from them (the miss of a
// shot runs the ice step by step until the stone stops) takes as long as the
// numbers are large: every reader refuses a record whose numbers are not
// finite or lie outside what the physics can have written. The bounds live
// here alone, so that another physics can widen them.
#pragma once

#include <cmath>

namespace Pebblon::Referee {

struct RecordBounds {
    double maxShotSpeed;   // m/s, of a shot that was played (the top of --max-speed)
    double maxCoordinate;  // m, of a stone's place, either way from the sheet's origin
    double maxMs;          // of a time in the record: a reply, a clock
};

// What the referee's own physics writes.
inline constexpr RecordBounds RECORD_BOUNDS{1000.0, 1000.0, 1e13};

inline bool withinBound(double value, double bound) { return std::isfinite(value) && std::abs(value) <= bound; }

}  // namespace Pebblon::Referee
