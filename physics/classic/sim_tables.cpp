// Builders of the simulator tables. Each runs a spin-0 stone backwards in time
// from rest at the origin: every step speeds it up by about twice the
// half-kick and moves it back along the path it would have taken to stop at
// the origin travelling +y. The integration is done in long double so that
// millions of small steps do not drift.
#include "physics/classic/sim_tables.h"

#include <cmath>
#include <thread>

namespace Pebblon::FastSimulator {

namespace {

using Real = long double;

using StepConstants = BackwardStepConstants;

// Seed speed of the first kick, as a fraction of the half-kick.
constexpr Real SEED_SPEED_FRACTION = 0.00005L;

// The stone's state. T is the storage type between steps; every step is
// computed in long double whatever T is.
template <class T>
struct Stone {
    T x = 0, y = 0, vx = 0, vy = 0, w = 0, tau = 0;
};

inline Real sign(Real w) { return static_cast<Real>((w > 0) - (w < 0)); }

// One half-kick backwards in time: friction undone along the motion, curl
// undone across it (to the left of the motion for w > 0).
inline void kick(Real& vx, Real& vy, Real& w, const StepConstants& c) {
    if (vx == 0 && vy == 0) {
        w = CURL_RATE;
        vy = c.eps;
        return;
    }
    const Real speed = std::sqrt(vx * vx + vy * vy);
    const Real ux = vx / speed, uy = vy / speed;
    const Real side = sign(w) * c.L;
    vx += c.K * ux - side * uy;
    vy += c.K * uy + side * ux;
}

template <class T>
void backwardStep(Stone<T>& s, const StepConstants& c) {
    Real x = s.x, y = s.y, vx = s.vx, vy = s.vy, w = s.w;
    kick(vx, vy, w, c);
    x -= c.dt * vx;
    y -= c.dt * vy;
    kick(vx, vy, w, c);
    s.x = static_cast<T>(x);
    s.y = static_cast<T>(y);
    s.vx = static_cast<T>(vx);
    s.vy = static_cast<T>(vy);
    s.w = static_cast<T>(w);
    s.tau = static_cast<T>(s.tau + c.dt);
}

// Undoes one half-kick: the velocity the stone had before it, or 0 when the
// speed is within a half-kick of rest.
inline void unkick(Real& vx, Real& vy, Real w, const StepConstants& c) {
    const Real speed = std::sqrt(vx * vx + vy * vy);
    if (speed <= c.K) {
        vx = vy = 0;
        return;
    }
    const Real ux = vx / speed, uy = vy / speed;
    const Real side = sign(w) * c.L;
    vx -= c.K * ux - side * uy;
    vy -= c.K * uy + side * ux;
}

// The state one step before s, reconstructed by a forward step. Its time is
// s.tau - dt.
template <class T>
Stone<Real> previousState(const Stone<T>& s, const StepConstants& c) {
    Stone<Real> p{s.x, s.y, s.vx, s.vy, s.w, s.tau - c.dt};
    const Real speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    if (speed <= c.K) {
        p.vx = p.vy = 0;
        return p;
    }
    unkick(p.vx, p.vy, p.w, c);
    p.x += c.dt * p.vx;
    p.y += c.dt * p.vy;
    unkick(p.vx, p.vy, p.w, c);
    return p;
}

template <class T>
Real distanceFromRest(const Stone<T>& s) {
    const Real x = s.x, y = s.y;
    return std::sqrt(x * x + y * y);
}

template <class T>
Real speedOf(const Stone<T>& s) {
    const Real vx = s.vx, vy = s.vy;
    return std::sqrt(vx * vx + vy * vy);
}

// Where target lies between the values of the previous and the current
// state, as the weight of the current one; halfway when they are equal.
inline Real crossingWeight(Real target, Real previous, Real current) {
    return current == previous ? 0.5L : (target - previous) / (current - previous);
}

}  // namespace

BackwardStepConstants backwardStepConstants(double dt) {
    const Real K = static_cast<Real>(FRICTION) * dt / 2;
    return {dt, K, K * static_cast<Real>(CURL_RATE), SEED_SPEED_FRACTION * K};
}

void initV_R(ClassicTables& tables) {
    const StepConstants c = backwardStepConstants(SPEED_TABLE_DT);
    Stone<Real> s;
    for (int i = 0; i < SPEED_TABLE_SIZE; ++i) {
        tables.FV_FRTable[i] = static_cast<double>(distanceFromRest(s));
        for (int step = 0; step < SPEED_TABLE_STEPS_PER_ENTRY; ++step) backwardStep(s, c);
    }
}

void initR_V(ClassicTables& tables) {
    const StepConstants c = backwardStepConstants(FINE_DT);
    Stone<double> s;  // kept in double between steps
    for (int i = 0; i < RANGE_TABLE_SIZE; ++i) {
        const Real target = i * RANGE_STEP;
        while (distanceFromRest(s) < target) backwardStep(s, c);
        const Stone<Real> prev = previousState(s, c);
        const Real alpha = crossingWeight(target, distanceFromRest(prev), distanceFromRest(s));
        tables.FR_FVTable[i] = static_cast<double>(alpha * speedOf(s) + (1 - alpha) * speedOf(prev));
    }
}

void initALL(ClassicTables& tables) {
    const StepConstants c = backwardStepConstants(FINE_DT);
    tables.V_ALLTable[0] = {0, 0, 0, 0};
    Stone<Real> s;
    for (int k = 1; k < PATH_TABLE_SIZE; ++k) {
        const Real target = k * PATH_SPEED_STEP;
        while (speedOf(s) < target) backwardStep(s, c);
        const Stone<Real> prev = previousState(s, c);
        const Real g = crossingWeight(target, speedOf(prev), speedOf(s));
        const Real direction = std::atan2(s.vx, s.vy);
        const Real prevDirection = std::atan2(prev.vx, prev.vy);
        tables.V_ALLTable[k] = {
            static_cast<double>(-((1 - g) * prev.x + g * s.x)),
            static_cast<double>(-((1 - g) * prev.y + g * s.y)),
            static_cast<double>(-((1 - g) * prevDirection + g * direction)),
            static_cast<double>(g * s.tau + (1 - g) * (s.tau - c.dt)),
        };
    }
}

std::unique_ptr<ClassicTables> buildClassicTables() {
    std::unique_ptr<ClassicTables> tables(new ClassicTables);
    ClassicTables& t = *tables;
    std::thread speedToRange([&t] { initV_R(t); });
    std::thread rangeToSpeed([&t] { initR_V(t); });
    std::thread paths([&t] { initALL(t); });
    speedToRange.join();
    rangeToSpeed.join();
    paths.join();
    return tables;
}

}  // namespace Pebblon::FastSimulator
