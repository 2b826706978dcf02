/*
 * Sorts the records of a stopped match into pairs that can be kept and pairs to play again. One
 * pass checks each line against the expected match and gives up at the first mismatch, a second
 * tests each pair for completeness, and a third copies out the complete ones. The passes share
 * indices, so `read` and `readable` must stay aligned with `lines`. Each failing return first
 * writes `*problem`, so that pointer must be valid.
 */
#include "referee/match/match_resume.h"

#include <map>

namespace Pebblon::Referee {

std::optional<ResumePoint> findResumePoint(const std::vector<std::string>& lines, const ResumeExpectation& expected,
                                           std::string* problem) {
    ResumePoint point;
    std::optional<uint64_t> seed = expected.seed;
    std::map<int, std::vector<size_t>> byPair;  // indices into `lines` and `read`
    std::vector<RecordDigest> read(lines.size());
    std::vector<bool> readable(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        auto record = readRecordLine(lines[i], &why);
        if (!record) {
            *problem = "line " + std::to_string(i + 1) + " cannot be read (" + why + "): mend or remove it";
            return std::nullopt;
        }
        if (record->game >= expected.totalGames) {
            *problem = "they hold game " + std::to_string(record->game + 1) + ", beyond the " +
                       std::to_string(expected.totalGames) +
                       " games of this match: give --pairs or --games to cover it";
            return std::nullopt;
        }
        if (record->engineA != expected.engineA || record->engineB != expected.engineB) {
            *problem = "the records are of " + record->engineA + " vs " + record->engineB + ", not " +
                       expected.engineA + " vs " + expected.engineB;
            return std::nullopt;
        }
        if (record->gameKind != expected.gameKind) {
            *problem = "the records are of a " + record->gameKind + " game, not " + expected.gameKind;
            return std::nullopt;
        }
        if (!record->matchSeed) {
            *problem = "the records do not say their match's seed (written by an older referee)";
            return std::nullopt;
        }
        // Without a given seed the first record sets it below, and the later records are then held
        // to that one.
        if (seed && *seed != *record->matchSeed) {
            *problem = "the records are of the match with seed " + std::to_string(*record->matchSeed) + ", not " +
                       std::to_string(*seed);
            return std::nullopt;
        }
        seed = record->matchSeed;
        readable[i] = true;
        read[i] = std::move(*record);
        // `record` has been moved from by now, so the pair number comes from `read[i]`.
        byPair[read[i].pair].push_back(i);
    }
    for (const auto& [pair, indices] : byPair) {
        std::set<int> games;
        for (size_t i : indices) games.insert(read[i].game);
        int wanted = 0;
        // Pair p owns games 2p and 2p + 1, counted from zero. With 5 games in the match, pair 2
        // owns only game 4, so that one record completes it.
        for (int game : {2 * pair, 2 * pair + 1}) wanted += game < expected.totalGames && games.count(game);
        int expectedCount = (2 * pair < expected.totalGames) + (2 * pair + 1 < expected.totalGames);
        // A game recorded twice makes `indices` longer than the set of games, and the whole pair
        // is then set aside.
        const bool complete = expectedCount > 0 && wanted == expectedCount && indices.size() == games.size();
        if (!complete) {
            for (size_t i : indices) point.setAside.push_back(lines[i]);
            continue;
        }
        point.completePairs.insert(pair);
    }
    // Walking the lines again instead of `byPair` keeps the file's order, and `kept[k]` and
    // `games[k]` describe the same record.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!readable[i] || !point.completePairs.count(read[i].pair)) continue;
        point.kept.push_back(lines[i]);
        point.games.push_back(std::move(read[i]));
    }
    point.seed = seed.value_or(0);
    // Reached without a seed only when there are no lines at all, since each accepted record sets
    // one.
    if (!seed) {
        *problem = "no whole record to take the match's seed from: give --seed";
        return std::nullopt;
    }
    return point;
}

}  // namespace Pebblon::Referee
