// One path from the top speed to rest, stepped as the servers step it (the
// ice changes the velocity, then the stone moves with the new velocity),
// then resampled. Every path from a lower speed is the tail of this one:
// the law depends on the speed alone, and the lag a 1 ms step leaves behind
// the continuous path is the same for the tail as for a path started there.
#include "physics/fcv1/fcv1_tables.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "physics/fcv1/fcv1_ice.h"

namespace Pebblon {

namespace {

// The stone of the integrated path at the start of a step.
struct Sample {
    double v;      // m/s
    double x, y;   // m
    double theta;  // rad, direction of motion from +y towards +x
    double arc;    // m travelled
    double spin;   // rad/s of spin used so far
    double time;   // s
};

std::vector<Sample> integratePath() {
    std::vector<Sample> path;
    path.reserve(80000);
    Sample s{FCV1_TABLE_TOP_SPEED, 0, 0, 0, 0, 0, 0};
    for (;;) {
        path.push_back(s);
        const double slower = s.v - fcv1Deceleration(s.v) * FCV1_STEP;
        const double decay = fcv1SpinDecayRate(s.v) * FCV1_STEP;
        s.time += FCV1_STEP;
        if (slower <= 0.0) {
            // The last step stops the stone where it is.
            s.v = 0.0;
            path.push_back(s);
            return path;
        }
        s.theta += fcv1CurlRate(s.v) * FCV1_STEP;
        s.v = slower;
        s.x += slower * std::sin(s.theta) * FCV1_STEP;
        s.y += slower * std::cos(s.theta) * FCV1_STEP;
        s.arc += slower * FCV1_STEP;
        s.spin += decay;
    }
}

Sample lerp(const Sample& a, const Sample& b, double g) {
    auto mix = [g](double p, double q) { return p + g * (q - p); };
    return {mix(a.v, b.v),     mix(a.x, b.x),       mix(a.y, b.y),      mix(a.theta, b.theta),
            mix(a.arc, b.arc), mix(a.spin, b.spin), mix(a.time, b.time)};
}

// The rest of the path from sample s, in the frame of arrival at `end`.
Fcv1PathEntry entryFrom(const Sample& s, const Sample& end) {
    const double ex = end.x - s.x, ey = end.y - s.y;
    const double c = std::cos(end.theta), sn = std::sin(end.theta);
    return {ex * c - ey * sn,  ex * sn + ey * c, end.theta - s.theta,
            end.time - s.time, end.arc - s.arc,  end.spin - s.spin};
}

Fcv1PathEntry lerp(const Fcv1PathEntry& a, const Fcv1PathEntry& b, double g) {
    auto mix = [g](double p, double q) { return p + g * (q - p); };
    return {mix(a.dx, b.dx),     mix(a.dy, b.dy),   mix(a.turn, b.turn),
            mix(a.time, b.time), mix(a.arc, b.arc), mix(a.spin, b.spin)};
}

// The speed by what is left of a quantity that grows along the path (its
// length, its time): out[j] is the speed from which j * step of it is left.
void resampleInverse(const std::vector<Sample>& path, double Sample::*grows, double step, std::vector<double>& out) {
    const double total = path.back().*grows;
    size_t k = path.size() - 2;  // what is left grows as k falls
    out[0] = 0.0;
    for (size_t j = 1; j < out.size(); ++j) {
        const double left = std::min(j * step, total);
        while (k > 0 && total - path[k].*grows < left) --k;
        const double leftAtK = total - path[k].*grows, leftAtNext = total - path[k + 1].*grows;
        const double span = leftAtK - leftAtNext;
        const double g = span > 0 ? (leftAtK - left) / span : 0.0;
        out[j] = path[k].v + g * (path[k + 1].v - path[k].v);
    }
}

// Linear interpolation in an evenly spaced table, the argument clamped to it
// (NaN reads entry 0).
double interpolate(const std::vector<double>& table, double x, double step) {
    const int intervals = static_cast<int>(table.size()) - 1;
    double f = x > 0.0 ? x / step : 0.0;
    f = std::min(f, static_cast<double>(intervals));
    const int i = std::min(static_cast<int>(f), intervals - 1);
    return table[i] + (f - i) * (table[i + 1] - table[i]);
}

}  // namespace

Fcv1Tables::Fcv1Tables()
    : bySpeed_(FCV1_SPEED_ENTRIES + 1),
      speedByArc_(FCV1_ARC_ENTRIES + 1),
      speedByTime_(FCV1_TIME_ENTRIES + 1),
      speedStep_(FCV1_TABLE_TOP_SPEED / FCV1_SPEED_ENTRIES) {
    const std::vector<Sample> path = integratePath();
    const Sample& end = path.back();

    // Samples run from the top speed down to 0; grid speeds from 0 up.
    size_t k = path.size() - 2;  // path[k].v >= u > path[k + 1].v
    for (int i = 0; i <= FCV1_SPEED_ENTRIES; ++i) {
        const double u = std::min(i * speedStep_, FCV1_TABLE_TOP_SPEED);
        while (k > 0 && path[k].v < u) --k;
        const double span = path[k].v - path[k + 1].v;
        const double g = span > 0 ? (path[k].v - u) / span : 0.0;
        bySpeed_[i] = entryFrom(lerp(path[k], path[k + 1], g), end);
    }

    topArc_ = end.arc;
    arcStep_ = topArc_ / FCV1_ARC_ENTRIES;
    resampleInverse(path, &Sample::arc, arcStep_, speedByArc_);
    timeStep_ = end.time / FCV1_TIME_ENTRIES;
    resampleInverse(path, &Sample::time, timeStep_, speedByTime_);
}

Fcv1PathEntry Fcv1Tables::entry(double v) const {
    double x = v > 0.0 ? v / speedStep_ : 0.0;  // also NaN -> 0
    x = std::min(x, static_cast<double>(FCV1_SPEED_ENTRIES));
    const int i = std::min(static_cast<int>(x), FCV1_SPEED_ENTRIES - 1);
    return lerp(bySpeed_[i], bySpeed_[i + 1], x - i);
}

double Fcv1Tables::arcOfSpeed(double v) const { return entry(v).arc; }

double Fcv1Tables::speedOfArc(double arc) const { return interpolate(speedByArc_, arc, arcStep_); }

double Fcv1Tables::speedOfTimeLeft(double time) const { return interpolate(speedByTime_, time, timeStep_); }

double Fcv1Tables::speedOfSpinLeft(double spin) const {
    if (!(spin > 0.0)) return 0.0;
    if (spin >= bySpeed_.back().spin) return FCV1_TABLE_TOP_SPEED;
    // First grid speed that uses at least `spin`; the spin used grows with speed.
    const auto it = std::lower_bound(bySpeed_.begin(), bySpeed_.end(), spin,
                                     [](const Fcv1PathEntry& e, double s) { return e.spin < s; });
    const int i = static_cast<int>(it - bySpeed_.begin());
    assert(i > 0);
    const double lo = bySpeed_[i - 1].spin, hi = bySpeed_[i].spin;
    const double g = hi > lo ? (spin - lo) / (hi - lo) : 1.0;
    return (i - 1 + g) * speedStep_;
}

}  // namespace Pebblon
