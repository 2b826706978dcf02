// Match statistics as engine testers know them: Elo difference with its 95%
// interval, likelihood of superiority, pentanomial pair counts and the
// log-likelihood ratio of a sequential probability ratio test.
#pragma once

#include <array>

namespace Pebblon::Referee {

struct GameTally {
    int wins = 0;  // of engine A
    int losses = 0;
    int draws = 0;
    int games() const { return wins + losses + draws; }
    double points() const { return wins + 0.5 * draws; }
};

// Counts of pairs by A's points in the pair: 0, 0.5, 1, 1.5, 2.
using Pentanomial = std::array<int, 5>;

inline constexpr double Z_95 = 1.959963984540054;

double eloFromScore(double score);  // infinite at 0 and 1

struct EloEstimate {
    double elo = 0.0;
    double margin = 0.0;  // half-width of the 95% interval
};
EloEstimate eloEstimate(const GameTally& tally);

// Probability that A is the stronger, from wins and losses (draws carry no information).
double likelihoodOfSuperiority(const GameTally& tally);

// Log-likelihood ratio of H1 (normalised Elo nelo1) against H0 (nelo0) for the
// pair counts, each hypothesis fitted by maximum likelihood under its constraint.
double llrNormalizedElo(const Pentanomial& pairs, double nelo0, double nelo1);

struct SprtBounds {
    double lower;  // accept H0 at or below
    double upper;  // accept H1 at or above
};
SprtBounds sprtBounds(double alpha, double beta);

}  // namespace Pebblon::Referee
