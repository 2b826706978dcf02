// `builtin:mc`: a one-ply Monte Carlo baseline on the runner's exact physics.
// It throws a few hundred candidate shots (draws across the house, guards,
// hits on every stone in play from control weight to the top speed, both
// turns) once without noise, throws the most promising again many times with
// the game's own noise, and plays the best mean. It looks one stone ahead
// only, so it can lose to a deeper player only on the merit of the search.
#pragma once

#include <cstdint>
#include <vector>

#include "referee/physics/execution_noise.h"
#include "referee/physics/server_frame.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

struct MonteCarloSettings {
    NoiseSettings miss;              // the classic physics' miss
    ServerNoiseSettings server;      // the servers' noise, and their top speed
    double discardAbove = 40.0;      // m/s: the classic physics throws faster shots away
    int finalists = 8;               // candidates thrown again with noise
    int noisyThrows = 24;            // throws of each finalist, at most
    int64_t budgetMs = 2000;         // a move's thinking; half of it at most goes to the throws without noise
    uint64_t seed = 0x6d63'6d63ULL;  // the noise of its own trial throws
};

struct MonteCarloChoice {
    Shot shot;
    double meanValue = 0.0;  // over the noisy throws of the chosen shot
    int candidates = 0;      // shots thrown once without noise
    int noisyRounds = 0;     // rounds of noisy throws of every finalist
    int throws = 0;          // simulated throws in all
};

// The candidate shots for the position: position-independent draws and
// guards, and hits on each stone in play up to `topSpeed` (m/s).
std::vector<Shot> monteCarloCandidates(const GameProfile& profile, const EndStones& stones, double topSpeed);

// A move's thinking time: an even share of most of the mover's clock over
// its stones left (an untimed default when the clock is not known, below 0).
int64_t monteCarloBudgetMs(int64_t timeLeftMs, int stonesLeft);

// The fastest speed the game plays as asked, neither thrown away nor capped.
double monteCarloTopSpeed(const GameProfile& profile, const MonteCarloSettings& settings);

// The shot `builtin:mc` plays as shot `shotIndex` of the end.
MonteCarloChoice chooseMonteCarlo(const GameProfile& profile, const EndStones& stones, int shotIndex,
                                  const EndContext& end, const MonteCarloSettings& settings);

}  // namespace Pebblon::Referee
