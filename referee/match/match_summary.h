// The running result of a match between engines A and B, built either while
// the match is played or afterwards from its records, and the table printed
// from it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "referee/match/statistics.h"

namespace Pebblon::Referee {

struct SprtSettings {
    double elo0 = 0.0;  // normalised Elo
    double elo1 = 5.0;
    double alpha = 0.05;
    double beta = 0.05;
};

enum class SprtDecision { Continue, AcceptH0, AcceptH1 };

class MatchSummary {
public:
    MatchSummary(std::string engineA, std::string engineB)
        : engineA_(std::move(engineA)), engineB_(std::move(engineB)) {}

    // `failure` is empty for a normal finish; otherwise the reason and whether A caused it.
    // `aHadFirstHammer`: A threw last in the game's first end.
    void addGame(int pair, double pointsForA, const std::string& failure = "", bool failedIsA = false,
                 bool aHadFirstHammer = false);

    // The longest a player took for one reply.
    void noteReplyTime(bool isA, double milliseconds);

    const std::string& engineA() const { return engineA_; }
    const std::string& engineB() const { return engineB_; }
    const GameTally& tally() const { return tally_; }
    // A's results in the games where it did (true) or did not hold the hammer in the first end.
    const GameTally& tallyByFirstHammer(bool aHadIt) const { return byFirstHammer_[aHadIt ? 1 : 0]; }
    Pentanomial pentanomial() const;  // complete pairs only
    SprtDecision sprtDecision(const SprtSettings& sprt) const;

    std::string progressLine() const;
    // Score, Elo with its interval and, when an SPRT runs, its log-likelihood ratio.
    std::string interimLine(const std::optional<SprtSettings>& sprt) const;
    void printTable(std::ostream& out, const std::optional<SprtSettings>& sprt) const;

private:
    std::string engineA_, engineB_;
    GameTally tally_;
    std::array<GameTally, 2> byFirstHammer_{};  // [A without, A with] the first end's hammer
    std::map<int, std::vector<double>> pairPoints_;
    std::map<std::string, int> failuresA_, failuresB_;
    double slowestA_ = 0.0, slowestB_ = 0.0;
};

}  // namespace Pebblon::Referee
