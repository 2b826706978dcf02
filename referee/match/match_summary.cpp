/*
 * Collects game results and turns them into progress lines and the final table. addGame feeds the
 * overall tally, the tally split by hammer, the points of each pair and the failure counts; the
 * const methods work everything out from these on each call. They can therefore be asked after any
 * game, and nothing derived has to be kept in step.
 */
#include "referee/match/match_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pebblon::Referee {
namespace {

std::string number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string eloText(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    // A value such as -0.04 would round to "-0.0", so anything that rounds to zero is replaced by
    // a plain 0.0.
    return number("%.1f", std::abs(elo) < 0.05 ? 0.0 : elo);  // no "-0.0"
}

std::string wldText(const GameTally& t) {
    // Three wins, one loss and two draws give 4 points from 6 games, shown as "3 - 1 - 2
    // [0.667]". With no games the share is 0.0 instead of a division by zero.
    return std::to_string(t.wins) + " - " + std::to_string(t.losses) + " - " + std::to_string(t.draws) + "  [" +
           number("%.3f", t.games() ? t.points() / t.games() : 0.0) + "]";
}

std::string failureList(const std::map<std::string, int>& failures) {
    if (failures.empty()) return "none";
    std::string out;
    for (const auto& [reason, count] : failures)
        out += (out.empty() ? "" : ", ") + reason + " " + std::to_string(count);
    return out;
}

}  // namespace

void MatchSummary::addGame(int pair, double pointsForA, const std::string& failure, bool failedIsA,
                           bool aHadFirstHammer) {
    // The same game goes into the overall tally and into one of the two hammer tallies, so those
    // two add up to the overall one.
    for (GameTally* t : {&tally_, &byFirstHammer_[aHadFirstHammer ? 1 : 0]}) {
        // Results of 1, 0.5 and 0 fall well clear of the thresholds, so no exact comparison of
        // doubles is needed.
        if (pointsForA > 0.75) ++t->wins;
        else if (pointsForA < 0.25) ++t->losses;
        else ++t->draws;
    }
    // Keyed by pair number, so the two games of a pair need not arrive one after the other.
    pairPoints_[pair].push_back(pointsForA);
    if (!failure.empty()) ++(failedIsA ? failuresA_ : failuresB_)[failure];
}

void MatchSummary::noteReplyTime(bool isA, double milliseconds) {
    double& slowest = isA ? slowestA_ : slowestB_;
    slowest = std::max(slowest, milliseconds);
}

Pentanomial MatchSummary::pentanomial() const {
    Pentanomial counts{};
    for (const auto& [pair, points] : pairPoints_) {
        // Only exactly two results make a pair: one still half played, or a number that has
        // gathered more than two, is left out.
        if (points.size() != 2) continue;
        // Doubling the pair's points gives the index: a win and a draw make 1.5 points, index 3.
        // This relies on each result lying between 0 and 1, as a larger or negative one could
        // index outside the five counts.
        const int index = static_cast<int>(std::lround(2.0 * (points[0] + points[1])));
        ++counts[index];
    }
    return counts;
}

SprtDecision MatchSummary::sprtDecision(const SprtSettings& sprt) const {
    const double llr = llrNormalizedElo(pentanomial(), sprt.elo0, sprt.elo1);
    // With alpha and beta both 0.05 the bounds are about -2.944 and +2.944; a ratio strictly
    // between them lets the match go on.
    const SprtBounds bounds = sprtBounds(sprt.alpha, sprt.beta);
    if (llr >= bounds.upper) return SprtDecision::AcceptH1;
    if (llr <= bounds.lower) return SprtDecision::AcceptH0;
    return SprtDecision::Continue;
}

std::string MatchSummary::progressLine() const {
    const int n = tally_.games();
    // The game count stands last because interimLine appends " games" right after it.
    return "Score of " + engineA_ + " vs " + engineB_ + ": " + wldText(tally_) + " " + std::to_string(n);
}

std::string MatchSummary::interimLine(const std::optional<SprtSettings>& sprt) const {
    const EloEstimate elo = eloEstimate(tally_);
    // When all games are won, the margin comes from infinity minus infinity and is not a number;
    // isfinite catches that as well as a true infinity, and both print as "inf".
    std::string line = "Interim: " + progressLine() + " games; Elo " + eloText(elo.elo) + " +/- " +
                       (std::isfinite(elo.margin) ? number("%.1f", elo.margin) : std::string("inf"));
    if (sprt) {
        const SprtBounds bounds = sprtBounds(sprt->alpha, sprt->beta);
        line += "; LLR " + number("%.3f", llrNormalizedElo(pentanomial(), sprt->elo0, sprt->elo1)) + " (" +
                number("%.3f", bounds.lower) + ", " + number("%.3f", bounds.upper) + ")";
    }
    return line;
}

void MatchSummary::printTable(std::ostream& out, const std::optional<SprtSettings>& sprt) const {
    const int n = tally_.games();
    const EloEstimate elo = eloEstimate(tally_);
    const Pentanomial penta = pentanomial();
    out << "Results of " << engineA_ << " vs " << engineB_ << " (" << n << " games)\n";
    out << "  games  wins  losses  draws  points\n";
    char row[128];
    // The widths match the header line above, so a change to one needs the same change in the
    // other.
    std::snprintf(row, sizeof row, "  %5d  %4d  %6d  %5d  %6.1f\n", n, tally_.wins, tally_.losses, tally_.draws,
                  tally_.points());
    out << row;
    out << "Elo difference: " << eloText(elo.elo) << " +/- "
        << (std::isfinite(elo.margin) ? number("%.1f", elo.margin) : std::string("inf"))
        << ", LOS: " << number("%.1f", 100.0 * likelihoodOfSuperiority(tally_)) << " %"
        << ", DrawRatio: " << number("%.1f", n ? 100.0 * tally_.draws / n : 0.0) << " %\n";
    out << engineA_ << " with the first end's hammer: " << wldText(byFirstHammer_[1]) << " "
        << byFirstHammer_[1].games() << "; without: " << wldText(byFirstHammer_[0]) << " " << byFirstHammer_[0].games()
        << "\n";
    out << "Pentanomial [0, 0.5, 1, 1.5, 2]: [" << penta[0] << ", " << penta[1] << ", " << penta[2] << ", " << penta[3]
        << ", " << penta[4] << "]\n";
    out << "Abnormal endings: " << engineA_ << ": " << failureList(failuresA_) << "; " << engineB_ << ": "
        << failureList(failuresB_) << "\n";
    out << "Slowest reply: " << engineA_ << ": " << number("%.0f", slowestA_) << " ms; " << engineB_ << ": "
        << number("%.0f", slowestB_) << " ms\n";
    if (sprt) {
        const double llr = llrNormalizedElo(penta, sprt->elo0, sprt->elo1);
        const SprtBounds bounds = sprtBounds(sprt->alpha, sprt->beta);
        // Works out the ratio again from the same pair counts, so the verdict agrees with the
        // `llr` printed beside it.
        const SprtDecision decision = sprtDecision(*sprt);
        out << "SPRT: llr " << number("%.3f", llr) << " (" << number("%.3f", bounds.lower) << ", "
            << number("%.3f", bounds.upper) << "), normalised Elo [" << number("%g", sprt->elo0) << ", "
            << number("%g", sprt->elo1) << "]: "
            << (decision == SprtDecision::AcceptH1   ? "H1 accepted"
                : decision == SprtDecision::AcceptH0 ? "H0 accepted"
                                                     : "undecided")
            << "\n";
    }
}

}  // namespace Pebblon::Referee
