// End-score and win-probability tables.
//
// The search scores a finished end by how it changes the chance of winning
// the game, not by its points. An end score s is always seen from colour 0,
// the side throwing first in the end: s > 0 is a steal of s, s < 0 the hammer
// side scoring -s, 0 a blank. After a steal or a blank the hammer stays; after
// the hammer side scores it passes.
//
// The player's context owns the tables: EvalTables is built at start-up,
// the end-reward table before each search; workers only read them.
#pragma once

namespace Pebblon {

inline constexpr int MAX_END_SCORE = 8;       // every stone of one side counting
inline constexpr int END_SCORE_SLOTS = 17;    // end scores -8..+8 at index s + 8
inline constexpr int MODEL_SCORE_SLOTS = 13;  // end scores -6..+6 at index s + 6
inline constexpr int MAX_MODEL_LEAD = 6;      // leads beyond +-6 read the +-6 column
inline constexpr int MAX_ENDS_LEFT = 10;
// More ends left than this: an end is judged by its points, not by the
// game's winning chance.
inline constexpr int OPENING_ENDS_LEFT = 4;

// The tables built once at start-up and only read afterwards.
struct EvalTables {
    // Probability of end score j - 8 at index j; normalised to sum 1.
    double dScoreProb_EASY[END_SCORE_SLOTS];
    // [ends][lead + 6][s + 6]: every row holds dScoreProb_EASY[2..14].
    double dScoreProb[10][MODEL_SCORE_SLOTS][MODEL_SCORE_SLOTS];
    // [e][L + 6]: chance that the side throwing first in the next end wins
    // the game with e ends to play and a lead of L.
    double dWinningPercentage[MAX_ENDS_LEFT + 1][MODEL_SCORE_SLOTS];
    // [colour][s + 8]: flat reward scale used while more than
    // OPENING_ENDS_LEFT ends remain.
    double dOpeningReward[2][END_SCORE_SLOTS];
};

// [colour][s + 8]: the reward the search reads at the end of every playout,
// rebuilt by prepareEndReward before each searched decision.
using EndRewardTable = double[2][END_SCORE_SLOTS];

// The slot of end score `s` (colour 0's view, -8..+8) in an end-score row.
inline constexpr int endScoreSlot(int s) { return s + MAX_END_SCORE; }

// Builds dScoreProb_EASY (normalised), dScoreProb, dWinningPercentage and
// dOpeningReward, in that order. Repeated calls give the same tables.
void buildEvaluationTables(EvalTables& tables);

// Chance that colour `who` wins the game when the current end finishes with
// `endScore` (colour 0's view), colour 0 then leads by `lead`, and `endsLeft`
// ends remain. endsLeft is clamped to 0..10 (an extra end reads row 0).
double getEndWP(const EvalTables& tables, int who, int endsLeft, int endScore, int lead);

// Fills `dTmpEndReward` for the position about to be searched: shots left
// after the coming one, ends left after the current one, colour 0's lead
// before this end and the colour about to throw. Row 0 ends with weighted
// mean 0 and weighted standard deviation 0.5 under dScoreProb_EASY; row 1 is
// its negation.
void prepareEndReward(const EvalTables& tables, EndRewardTable& dTmpEndReward, int shotsLeft, int endsLeft,
                      int scoreDiff, int ownColour);

// The scaling prepareEndReward applies to the raw rewards of one position:
// row 0 = (raw - mean) * scale, row 1 = (-raw + mean) * scale. The raw
// rewards are 256 times the winning chance less one half (or, early in the
// game, 256 times the points), one scale for every position.
struct EndRewardScale {
    double mean;
    double scale;
};
EndRewardScale endRewardScale(const EvalTables& tables, int shotsLeft, int endsLeft, int scoreDiff, int ownColour);

// A value the search found for `colour` under the end reward of `scale`,
// back on the raw scale, so that positions searched under different
// rewards (another colour to move, another set-up) can be compared.
double unscaledReward(const EndRewardScale& scale, int colour, double reward);

}  // namespace Pebblon
