#include "referee/match/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Pebblon::Referee {
namespace {

constexpr int PENTANOMIAL_OUTCOMES = 5;
constexpr double PAIR_SCORES[PENTANOMIAL_OUTCOMES] = {0.0, 0.25, 0.5, 0.75, 1.0};  // per game of the pair
// A normalised Elo of one corresponds to this many t-value units.
constexpr double NELO_PER_T = 800.0 / std::numbers::ln10;
constexpr int MLE_ROUNDS = 100;
constexpr int SECULAR_ROUNDS = 200;

using Distribution = std::array<double, PENTANOMIAL_OUTCOMES>;

void meanAndVariance(const Distribution& p, double* mean, double* variance) {
    double mu = 0.0, var = 0.0;
    for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) mu += p[i] * PAIR_SCORES[i];
    for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) var += p[i] * (PAIR_SCORES[i] - mu) * (PAIR_SCORES[i] - mu);
    *mean = mu;
    *variance = var;
}

// Solves sum p_i a_i / (1 + x a_i) = 0 for x with every 1 + x a_i > 0; the
// left side falls monotonically in x on that interval.
double solveSecular(const Distribution& p, const Distribution& a) {
    double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
    for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) {
        if (p[i] == 0.0) continue;
        if (a[i] > 0.0) low = std::max(low, -1.0 / a[i]);
        if (a[i] < 0.0) high = std::min(high, -1.0 / a[i]);
    }
    if (!std::isfinite(low) || !std::isfinite(high)) return 0.0;
    for (int round = 0; round < SECULAR_ROUNDS; ++round) {
        const double mid = 0.5 * (low + high);
        double f = 0.0;
        for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i)
            if (p[i] > 0.0) f += p[i] * a[i] / (1.0 + mid * a[i]);
        (f > 0.0 ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

// The distribution nearest to the observed one (maximum likelihood) whose
// t-value (mean - 1/2) / sigma equals t.
Distribution fitWithTValue(const Distribution& observed, double t) {
    Distribution fit;
    fit.fill(1.0 / PENTANOMIAL_OUTCOMES);
    for (int round = 0; round < MLE_ROUNDS; ++round) {
        double mu, var;
        meanAndVariance(fit, &mu, &var);
        const double sigma = std::sqrt(var);
        Distribution a;
        for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i)
            a[i] = PAIR_SCORES[i] - 0.5 - t * ((PAIR_SCORES[i] - mu) * (PAIR_SCORES[i] - mu) + var) / (2.0 * sigma);
        const double x = solveSecular(observed, a);
        for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) fit[i] = observed[i] / (1.0 + x * a[i]);
    }
    return fit;
}

}  // namespace

double eloFromScore(double score) {
    if (score <= 0.0) return -std::numeric_limits<double>::infinity();
    if (score >= 1.0) return std::numeric_limits<double>::infinity();
    return -400.0 * std::log10(1.0 / score - 1.0);
}

EloEstimate eloEstimate(const GameTally& tally) {
    EloEstimate estimate;
    const int n = tally.games();
    if (n == 0) return estimate;
    const double score = tally.points() / n;
    const double variance = (tally.wins * (1.0 - score) * (1.0 - score) + tally.losses * score * score +
                             tally.draws * (0.5 - score) * (0.5 - score)) /
                            n;
    const double spread = Z_95 * std::sqrt(variance / n);
    estimate.elo = eloFromScore(score);
    estimate.margin = (eloFromScore(score + spread) - eloFromScore(score - spread)) / 2.0;
    return estimate;
}

double likelihoodOfSuperiority(const GameTally& tally) {
    const int decisive = tally.wins + tally.losses;
    if (decisive == 0) return 0.5;
    return 0.5 * (1.0 + std::erf((tally.wins - tally.losses) / std::sqrt(2.0 * decisive)));
}

double llrNormalizedElo(const Pentanomial& pairs, double nelo0, double nelo1) {
    int total = 0;
    for (int c : pairs) total += c;
    if (total == 0) return 0.0;
    // An outcome never seen still gets a sliver of probability, or a small
    // sample would pin the fitted distributions to a degenerate spread.
    constexpr double UNSEEN_COUNT = 1e-3;
    double regularised = 0.0;
    for (int c : pairs) regularised += std::max<double>(c, UNSEEN_COUNT);
    Distribution observed;
    for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) observed[i] = std::max<double>(pairs[i], UNSEEN_COUNT) / regularised;
    // For pairs the t-value of a normalised Elo is sqrt(2) times that of a game.
    const double t0 = nelo0 / NELO_PER_T * std::numbers::sqrt2;
    const double t1 = nelo1 / NELO_PER_T * std::numbers::sqrt2;
    const Distribution fit0 = fitWithTValue(observed, t0);
    const Distribution fit1 = fitWithTValue(observed, t1);
    double llr = 0.0;
    for (int i = 0; i < PENTANOMIAL_OUTCOMES; ++i) llr += observed[i] * std::log(fit1[i] / fit0[i]);
    return regularised * llr;
}

SprtBounds sprtBounds(double alpha, double beta) {
    return {std::log(beta / (1.0 - alpha)), std::log((1.0 - beta) / alpha)};
}

}  // namespace Pebblon::Referee
