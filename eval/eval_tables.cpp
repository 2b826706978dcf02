#include "eval/eval_tables.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Pebblon {

namespace {

// Observed distribution of end scores -8..+8 before normalisation; the most
// likely result is the hammer side scoring one.
constexpr double RAW_SCORE_PROB[END_SCORE_SLOTS] = {1e-07, 1e-06, 1e-05, 0.0005, 0.009,  0.03,  0.18,  0.34, 0.12,
                                                    0.12,  0.04,  0.012, 0.003,  0.0003, 1e-05, 1e-06, 1e-07};

// A tie after the last end goes to an extra end, which the side throwing
// first wins this often.
constexpr double TIE_WIN_CHANCE = 0.2;

// Worth of a blank to the side throwing first, in points: it keeps giving
// away the hammer.
constexpr double BLANK_COST_POINTS = 0.33333;

// Fixed-point score scale of the end rewards: 1/256 point.
constexpr int SCORE_UNIT = 256;

// Capped steal values (1/256 point) of a leading side throwing first, by
// lead 1, 2, 3+.
constexpr int LEADER_STEAL_CAP[3] = {426, 205, 3};
// Capped hammer scores (1/256 point) of a leading hammer side, by lead 1, 2, 3+.
constexpr int LEADER_HAMMER_CAP[3] = {1024, 768, 512};

constexpr double MIN_REWARD_VARIANCE = 1e-6;
constexpr double REWARD_SPREAD = 0.5;  // weighted standard deviation of row 0

int clampLead(int lead) { return std::clamp(lead, -MAX_MODEL_LEAD, MAX_MODEL_LEAD); }

}  // namespace

void buildEvaluationTables(EvalTables& t) {
    auto& dScoreProb_EASY = t.dScoreProb_EASY;
    auto& dScoreProb = t.dScoreProb;
    auto& dWinningPercentage = t.dWinningPercentage;
    auto& dOpeningReward = t.dOpeningReward;
    // Start from the raw values every time so a second call does not
    // renormalise an already normalised table (which could move last bits).
    double sum = 0.0;
    for (int j = 0; j < END_SCORE_SLOTS; ++j) sum += RAW_SCORE_PROB[j];
    const double scale = 1.0 / sum;
    for (int j = 0; j < END_SCORE_SLOTS; ++j) dScoreProb_EASY[j] = RAW_SCORE_PROB[j] * scale;

    // Scores beyond +-6 are left out of the model; the rows are not renormalised.
    for (auto& byLead : dScoreProb)
        for (auto& row : byLead)
            for (int m = 0; m < MODEL_SCORE_SLOTS; ++m) row[m] = dScoreProb_EASY[m + 2];

    for (int i = 0; i < MODEL_SCORE_SLOTS; ++i) {
        const int lead = i - MAX_MODEL_LEAD;
        dWinningPercentage[0][i] = lead < 0 ? 0.0 : lead == 0 ? TIE_WIN_CHANCE : 1.0;
    }
    for (int e = 1; e <= MAX_ENDS_LEFT; ++e) {
        const double* W = dWinningPercentage[e - 1];
        for (int lead = -MAX_MODEL_LEAD; lead <= MAX_MODEL_LEAD; ++lead) {
            const double* P = dScoreProb[e - 1][lead + MAX_MODEL_LEAD];
            double wp = 0.0;
            for (int m = 0; m < MODEL_SCORE_SLOTS; ++m) {
                const int s = m - MAX_MODEL_LEAD;
                // After a steal or blank the same side throws first again;
                // after a hammer score the other side does, trailing by L + s.
                const double v =
                    s >= 0 ? W[clampLead(lead + s) + MAX_MODEL_LEAD] : 1.0 - W[clampLead(-(lead + s)) + MAX_MODEL_LEAD];
                wp += P[m] * v;
            }
            dWinningPercentage[e][lead + MAX_MODEL_LEAD] = wp;
        }
    }

    // Conceding one point is neutral for the side throwing first (it gets
    // the hammer back); a blank costs a third of a point.
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        const int s = j - MAX_END_SCORE;
        dOpeningReward[0][j] = s <= -1 ? static_cast<double>(s + 1) : s - BLANK_COST_POINTS;
        dOpeningReward[1][j] = -dOpeningReward[0][j];
    }
}

double getEndWP(const EvalTables& t, int who, int endsLeft, int endScore, int lead) {
    const double* W = t.dWinningPercentage[std::clamp(endsLeft, 0, MAX_ENDS_LEFT)];
    if (endScore >= 0) {
        const double p0 = W[clampLead(lead) + MAX_MODEL_LEAD];
        return who == 0 ? p0 : 1.0 - p0;
    }
    const double p1 = W[clampLead(-lead) + MAX_MODEL_LEAD];
    return who != 0 ? p1 : 1.0 - p1;
}

namespace {

// Both rows before scaling: row 1 is the negation of row 0.
void fillRawEndReward(const EvalTables& t, EndRewardTable& dTmpEndReward, int shotsLeft, int endsLeft, int scoreDiff,
                      int ownColour) {
    int score[END_SCORE_SLOTS];
    for (int j = 0; j < END_SCORE_SLOTS; ++j) score[j] = SCORE_UNIT * (j - MAX_END_SCORE);

    // A leading side gains little from running up the score: cap its big
    // results so the search prefers the safe play.
    const int lead = ownColour == 0 ? scoreDiff : -scoreDiff;
    if (lead > 0) {
        const int capIndex = std::min(lead, 3) - 1;
        if (ownColour == 0) {
            const int w = LEADER_STEAL_CAP[capIndex];
            for (int m = (w + SCORE_UNIT - 1) / SCORE_UNIT; m <= MAX_END_SCORE; ++m) score[endScoreSlot(m)] = w;
        } else if (shotsLeft != 0) {
            const int w = LEADER_HAMMER_CAP[capIndex];
            const int limit = (-(SCORE_UNIT - 1) - w) / SCORE_UNIT;  // truncates towards zero
            for (int j = 0; j < END_SCORE_SLOTS; ++j)
                if (j - MAX_END_SCORE <= limit) score[j] = -w;
        }
    }

    // Interpolate between the two whole-point scores around each fixed-point score.
    for (int c = 0; c < 2; ++c) {
        for (int j = 0; j < END_SCORE_SLOTS; ++j) {
            const int q = score[j] / SCORE_UNIT;
            const int r = score[j] % SCORE_UNIT;
            // Scores below a blank round down, a blank and above round up.
            const int qn = j < endScoreSlot(0) ? std::max(q - 1, -MAX_END_SCORE) : std::min(q + 1, MAX_END_SCORE);
            if (endsLeft > OPENING_ENDS_LEFT) {
                dTmpEndReward[c][j] =
                    (SCORE_UNIT - r) * t.dOpeningReward[c][endScoreSlot(q)] + r * t.dOpeningReward[c][endScoreSlot(qn)];
            } else {
                dTmpEndReward[c][j] = ((SCORE_UNIT - r) * getEndWP(t, c, endsLeft, q, scoreDiff + q) - SCORE_UNIT / 2) +
                                      r * getEndWP(t, c, endsLeft, qn, scoreDiff + qn);
            }
        }
    }
}

// Scale so that values from every phase of the game share one range.
EndRewardScale scaleOfRawRow(const EvalTables& t, const double (&row0)[END_SCORE_SLOTS]) {
    double mean = 0.0;
    double sq = 0.0;
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        const double p = t.dScoreProb_EASY[j];
        const double v = row0[j];
        mean += p * v;
        sq += p * (v * v);
    }
    return {mean, REWARD_SPREAD / std::sqrt(std::max(sq - mean * mean, MIN_REWARD_VARIANCE))};
}

}  // namespace

void prepareEndReward(const EvalTables& t, EndRewardTable& dTmpEndReward, int shotsLeft, int endsLeft, int scoreDiff,
                      int ownColour) {
    fillRawEndReward(t, dTmpEndReward, shotsLeft, endsLeft, scoreDiff, ownColour);
    const EndRewardScale scale = scaleOfRawRow(t, dTmpEndReward[0]);
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        dTmpEndReward[0][j] = (dTmpEndReward[0][j] - scale.mean) * scale.scale;
        dTmpEndReward[1][j] = (dTmpEndReward[1][j] + scale.mean) * scale.scale;
    }
}

EndRewardScale endRewardScale(const EvalTables& t, int shotsLeft, int endsLeft, int scoreDiff, int ownColour) {
    EndRewardTable raw;
    fillRawEndReward(t, raw, shotsLeft, endsLeft, scoreDiff, ownColour);
    return scaleOfRawRow(t, raw[0]);
}

double unscaledReward(const EndRewardScale& scale, int colour, double reward) {
    assert(colour == 0 || colour == 1);
    assert(scale.scale > 0.0);
    return reward / scale.scale + (colour == 0 ? scale.mean : -scale.mean);
}

}  // namespace Pebblon
