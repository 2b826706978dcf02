/*
 * Plays a match from start to finish in one function: it settles the two names, opens the records
 * file, creates both players once and then loops over pairs of games. The two games of a pair
 * share a seed and swap the sides, so results come back by side and are turned into engine A's
 * view through aSide before they reach the summary. After a game its record is written, then the
 * replay page and pictures, then the progress lines. The summary gathers the points of all games,
 * decides an early stop between pairs and prints the closing table.
 */
#include "referee/match.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "referee/record_json.h"
#include "referee/replay_page.h"
#include "referee/sheet_picture.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Names travel in NEWGAME as single words.
std::string oneWord(std::string name) {
    // A blank would split the name into two words for the reader of NEWGAME. "My Bot" becomes
    // "My_Bot"; only an empty name turns into "player".
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') c = '_';
    return name.empty() ? "player" : name;
}

// The format may use up to two ints; a spare one is ignored, so "game-%04d-" with 7 gives
// "game-0007-". Text beyond 127 characters is cut.
std::string numbered(const char* format, int a, int b = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

}  // namespace

std::string defaultPlayerName(const std::string& playerArg) {
    // 8 is the length of "builtin:", so the rest of the argument is the name.
    if (playerArg.rfind("builtin:", 0) == 0) return playerArg.substr(8);
    std::istringstream in(playerArg);
    std::string program;
    in >> program;
    // Only the first word of the command counts, without its directory: "bin/curler --fast" gives
    // "curler".
    return oneWord(fs::path(program).filename().string());
}

int runMatch(const MatchSettings& settings, std::ostream& out) {
    std::string nameA = oneWord(settings.nameA.empty() ? defaultPlayerName(settings.specA) : settings.nameA);
    std::string nameB = oneWord(settings.nameB.empty() ? defaultPlayerName(settings.specB) : settings.nameB);
    // Equal names would make the two engines indistinguishable in the output and give both sides
    // the same stderr file name.
    if (nameA == nameB) {
        nameA += "-A";
        nameB += "-B";
    }
    std::ofstream records;
    if (!settings.outDir.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(settings.outDir) / "stderr", ec);
        if (settings.pictures) fs::create_directories(fs::path(settings.outDir) / "pictures", ec);
        // A shard writes a file of its own, so several processes can share one output directory
        // without truncating each other's records.
        const std::string file = settings.shardCount > 1
                                     ? numbered("games-shard-%d-of-%d.jsonl", settings.shardIndex, settings.shardCount)
                                     : std::string("games.jsonl");
        records.open(fs::path(settings.outDir) / file, std::ios::trunc);
        if (!records) {
            out << "cannot write records to " << (fs::path(settings.outDir) / file).string() << "\n";
            return 2;
        }
    }
    auto playerA = makePlayer(settings.specA, nameA, settings.player);
    auto playerB = makePlayer(settings.specB, nameB, settings.player);
    MatchSummary summary(nameA, nameB);
    std::vector<nlohmann::json> replayed;  // the games so far, as the replay page shows them
    // The smaller limit wins: 5 games with 10 pairs gives min(5, 20) = 5.
    const int totalGames = settings.games > 0 ? std::min(settings.games, 2 * settings.pairs) : 2 * settings.pairs;
    bool stopped = false;
    for (int pair = 0; pair < settings.pairs && !stopped; ++pair) {
        // shardIndex counts from 1 and pairs from 0: with 3 shards, shard 2 plays pairs 1, 4, 7
        // and so on.
        if (pair % settings.shardCount != settings.shardIndex - 1) continue;
        // The seed depends on the match seed and the pair number alone, so a pair gets the same
        // seed whichever shard plays it.
        const uint64_t pairSeed = mixSeed(settings.seed, static_cast<uint64_t>(pair));
        for (int round = 0; round < 2; ++round) {
            const int game = 2 * pair + round;
            // With a total of 5, pair 2 plays game 4 and stops before game 5, leaving half a pair.
            if (game >= totalGames) break;
            const int aSide = round;  // A throws first in the first end of the pair's first game
            Player& side0 = aSide == 0 ? *playerA : *playerB;
            Player& side1 = aSide == 0 ? *playerB : *playerA;
            out << "Started game " << game + 1 << " of " << totalGames << " (" << side0.name() << " vs "
                << side1.name() << ")" << std::endl;
            GameFiles files;
            if (!settings.outDir.empty())
                for (int side = 0; side < 2; ++side)
                    files.stderrPaths[side] = (fs::path(settings.outDir) / "stderr" /
                                               (numbered("game-%04d-", game + 1) + (side ? side1 : side0).name() + ".txt"))
                                                  .string();
            const GameRecord record = playGame(side0, side1, settings.game, pairSeed, files);
            const GamePlace place{game, pair, nameA, nameB, aSide};
            const double points = pointsForA(record, aSide);
            const bool normal = record.termination == Termination::Normal;
            // failedSide names a side of this game, so it is compared with aSide to tell whether
            // engine A was at fault.
            summary.addGame(pair, points, normal ? "" : terminationName(record.termination),
                            !normal && record.failedSide == aSide);
            for (const ShotRecord& shot : record.shots) summary.noteReplyTime(shot.side == aSide, shot.thinkMs);
            const std::string recordLine = gameRecordJson(record, place);
            // std::endl flushes, so a finished game's record does not wait in the buffer while the
            // next one is played.
            if (records.is_open()) records << recordLine << std::endl;
            if (!settings.htmlFile.empty()) {
                std::string error;
                // The page is fed from the record line itself, so it shows what the records file
                // holds.
                replayed.push_back(replayGame(nlohmann::json::parse(recordLine)));
                if (!writeReplayPage(replayed, settings.htmlFile, &error)) out << error << std::endl;
            }
            if (settings.pictures && !settings.outDir.empty())
                for (const EndRecord& end : record.ends) {
                    std::ofstream picture(fs::path(settings.outDir) / "pictures" /
                                          numbered("game-%04d-end-%02d.svg", game + 1, end.end + 1));
                    picture << endPicture(end, record.names, game);
                }
            // The result is read from side 0, the first name on the line: "1-0" can be a win for
            // engine B.
            const char* result = record.winner == 0 ? "1-0" : record.winner == 1 ? "0-1" : "1/2-1/2";
            out << "Finished game " << game + 1 << " (" << side0.name() << " vs " << side1.name() << "): " << result
                << " {" << record.total[0] << " - " << record.total[1] << " in " << record.ends.size() << " ends";
            if (!normal)
                out << "; " << record.names[record.failedSide] << " loses by " << terminationName(record.termination)
                    << (record.problem.empty() ? "" : ": " + record.problem);
            out << "}" << std::endl;
            out << summary.progressLine() << std::endl;
        }
        // The test is consulted only after a pair's games, so it does not cut a pair in the
        // middle.
        if (settings.sprt && summary.sprtDecision(*settings.sprt) != SprtDecision::Continue) stopped = true;
    }
    out << std::endl;
    summary.printTable(out, settings.sprt);
    if (!settings.outDir.empty())
        out << (settings.pictures ? "Records and pictures in " : "Records in ") << settings.outDir << std::endl;
    if (!settings.htmlFile.empty()) out << "Replay page " << settings.htmlFile << std::endl;
    return 0;
}

}  // namespace Pebblon::Referee
