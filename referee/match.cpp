#include "referee/match.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "referee/ready_check.h"
#include "referee/record_json.h"
#include "referee/sheet_picture.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Names travel in NEWGAME as single words.
std::string oneWord(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') c = '_';
    return name.empty() ? "player" : name;
}

std::string numbered(const char* format, int a, int b = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Counts the games in a row each engine lost by crashing or failing to start.
class CrashStreaks {
public:
    // Returns true when the engine that caused this game's end has now crashed too often in a row.
    bool note(const GameRecord& record, int aSide, int limit) {
        const bool crashed = record.termination == Termination::Crash;
        for (int side = 0; side < 2; ++side) {
            int& streak = streaks_[side == aSide ? 0 : 1];
            streak = crashed && record.failedSide == side ? streak + 1 : 0;
        }
        return crashed && limit > 0 && streaks_[record.failedSide == aSide ? 0 : 1] >= limit;
    }

private:
    std::array<int, 2> streaks_{};  // engine A, engine B
};

std::string playerLabel(const char* letter, const std::string& name, const std::string& spec) {
    return std::string("player ") + letter + " (" + name + ": " + spec + ")";
}

}  // namespace

std::string defaultPlayerName(const std::string& playerArg) {
    if (playerArg.rfind("builtin:", 0) == 0) return playerArg.substr(8);
    std::istringstream in(playerArg);
    std::string program;
    in >> program;
    return oneWord(fs::path(program).filename().string());
}

int runMatch(const MatchSettings& settings, std::ostream& out, std::ostream& err) {
    for (const std::string* spec : {&settings.specA, &settings.specB})
        if (spec->rfind("builtin:", 0) == 0 && !isBuiltinSpec(*spec)) {
            err << "pebblon-referee: unknown built-in player " << *spec << "\n";
            return EXIT_USAGE;
        }
    std::string nameA = oneWord(settings.nameA.empty() ? defaultPlayerName(settings.specA) : settings.nameA);
    std::string nameB = oneWord(settings.nameB.empty() ? defaultPlayerName(settings.specB) : settings.nameB);
    if (nameA == nameB) {
        nameA += "-A";
        nameB += "-B";
    }
    std::ofstream records;
    if (!settings.outDir.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(settings.outDir) / "stderr", ec);
        if (settings.pictures) fs::create_directories(fs::path(settings.outDir) / "pictures", ec);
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
    const std::chrono::milliseconds readyTimeout(settings.game.readyTimeoutMs);
    for (const auto& [letter, player, spec] : {std::tuple{"A", playerA.get(), &settings.specA},
                                               std::tuple{"B", playerB.get(), &settings.specB}}) {
        const std::string stderrPath = settings.outDir.empty() ? std::string()
                                       : (fs::path(settings.outDir) / "stderr" / ("ready-check-" + player->name() + ".txt")).string();
        if (const auto problem = checkReady(*player, readyTimeout, stderrPath)) {
            err << "pebblon-referee: " << playerLabel(letter, player->name(), *spec) << " is not ready: " << *problem
                << "\n";
            return EXIT_PLAYER_FAILED;
        }
    }
    CrashStreaks crashStreaks;
    MatchSummary summary(nameA, nameB);
    const int totalGames = settings.games > 0 ? std::min(settings.games, 2 * settings.pairs) : 2 * settings.pairs;
    bool stopped = false;
    for (int pair = 0; pair < settings.pairs && !stopped; ++pair) {
        if (pair % settings.shardCount != settings.shardIndex - 1) continue;
        const uint64_t pairSeed = mixSeed(settings.seed, static_cast<uint64_t>(pair));
        for (int round = 0; round < 2; ++round) {
            const int game = 2 * pair + round;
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
            GameSettings gameSettings = settings.game;
            gameSettings.sideThinkingTimeMs[aSide] = settings.timeMsA;
            gameSettings.sideThinkingTimeMs[1 - aSide] = settings.timeMsB;
            const GameRecord record = playGame(side0, side1, gameSettings, pairSeed, files);
            const GamePlace place{game, pair, nameA, nameB, aSide, settings.specA, settings.specB, settings.seed};
            const double points = pointsForA(record, aSide);
            const bool normal = record.termination == Termination::Normal;
            summary.addGame(pair, points, normal ? "" : terminationName(record.termination),
                            !normal && record.failedSide == aSide, record.firstHammerSide == aSide);
            for (const ShotRecord& shot : record.shots) summary.noteReplyTime(shot.side == aSide, shot.thinkMs);
            if (records.is_open()) records << gameRecordJson(record, place) << std::endl;
            if (settings.pictures && !settings.outDir.empty())
                for (const EndRecord& end : record.ends) {
                    std::ofstream picture(fs::path(settings.outDir) / "pictures" /
                                          numbered("game-%04d-end-%02d.svg", game + 1, end.end + 1));
                    picture << endPicture(end, record.names, game);
                }
            const char* result = record.winner == 0 ? "1-0" : record.winner == 1 ? "0-1" : "1/2-1/2";
            out << "Finished game " << game + 1 << " (" << side0.name() << " vs " << side1.name() << "): " << result
                << " {" << record.total[0] << " - " << record.total[1] << " in " << record.ends.size() << " ends";
            if (!normal)
                out << "; " << record.names[record.failedSide] << " loses by " << terminationName(record.termination)
                    << (record.problem.empty() ? "" : ": " + record.problem);
            out << "}" << std::endl;
            out << summary.progressLine() << std::endl;
            if (crashStreaks.note(record, aSide, settings.maxConsecutiveCrashes)) {
                const bool aFailed = record.failedSide == aSide;
                const std::string diagnostics = firstStderrLines(files.stderrPaths[record.failedSide]);
                err << "pebblon-referee: stopping the match: "
                    << playerLabel(aFailed ? "A" : "B", aFailed ? nameA : nameB, aFailed ? settings.specA : settings.specB)
                    << " crashed in " << settings.maxConsecutiveCrashes << " games in a row; last: " << record.problem
                    << (diagnostics.empty() ? "" : "; its standard error: " + diagnostics) << "\n";
                return EXIT_PLAYER_FAILED;
            }
        }
        if (settings.sprt && summary.sprtDecision(*settings.sprt) != SprtDecision::Continue) stopped = true;
    }
    out << std::endl;
    summary.printTable(out, settings.sprt);
    if (!settings.outDir.empty())
        out << (settings.pictures ? "Records and pictures in " : "Records in ") << settings.outDir << std::endl;
    return EXIT_MATCH_FINISHED;
}

}  // namespace Pebblon::Referee
