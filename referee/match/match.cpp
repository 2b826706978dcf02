/*
 * Runs a whole match over the text, JSON or HTTP protocol and can take up an earlier one from its
 * records. runMatch builds a MatchRunner, whose run() goes through checks that can still refuse
 * the match, then the resume point and seed, the players and their ready check, the records file,
 * and last the pairs. playOne plays a single game and passes its record to the summary, the
 * records file, the replay page and the crash count. Sides swap within a pair, so per-side results
 * are turned into engine A's or B's through aSide. Steps report by exit status, with
 * EXIT_MATCH_FINISHED also meaning "go on".
 */
#include "referee/match/match.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "referee/records/file_names.h"
#include "referee/protocol/http/http_game.h"
#include "referee/protocol/json/json_seats.h"
#include "referee/protocol/text/text_seats.h"
#include "referee/match/live_watch.h"
#include "referee/match/match_resume.h"
#include "referee/records/out_lock.h"
#include "referee/page/page_target.h"
#include "referee/match/ready_check.h"
#include "referee/records/record_json.h"
#include "referee/page/replay_page.h"
#include "referee/records/sheet_picture.h"
#include "referee/match/summarize.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Names travel in NEWGAME as single words.
std::string oneWord(std::string name) {
    // Blanks become underscores so that a name stays one word: "My Bot" turns into "My_Bot". Only
    // an empty name is replaced by "player".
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

// Counts the games in a row each engine lost by crashing or failing to start.
class CrashStreaks {
public:
    // Returns true when the engine that caused this game's end has now crashed too often in a row.
    bool note(const GameRecord& record, int aSide, int limit) {
        const bool crashed = record.termination == Termination::Crash;
        // Sides change from game to game, so the streaks are kept by engine: with aSide 1, a crash
        // of side 1 counts for engine A, slot 0.
        for (int side = 0; side < 2; ++side) {
            int& streak = streaks_[side == aSide ? 0 : 1];
            // A game in which an engine did not crash sets its streak back to 0, even when the
            // opponent crashed. With a limit of 3, two crashes, a clean game and another crash
            // leave the streak at 1.
            streak = crashed && record.failedSide == side ? streak + 1 : 0;
        }
        // Only the engine that crashed in this game is measured against the limit; a limit of 0 or
        // less turns the stop off.
        return crashed && limit > 0 && streaks_[record.failedSide == aSide ? 0 : 1] >= limit;
    }

private:
    std::array<int, 2> streaks_{};  // engine A, engine B
};

std::string playerLabel(const char* letter, const std::string& name, const std::string& playerArg) {
    return std::string("player ") + letter + " (" + name + ": " + playerArg + ")";
}

// Engine A's and B's names: given or derived, and never the same.
std::array<std::string, 2> engineNames(const MatchSettings& settings) {
    std::array<std::string, 2> names{
        oneWord(settings.nameA.empty() ? defaultPlayerName(settings.specA) : settings.nameA),
        oneWord(settings.nameB.empty() ? defaultPlayerName(settings.specB) : settings.nameB)};
    // The names tell the engines apart in the output and in the stderr file names, so equal ones
    // get a suffix.
    if (names[0] == names[1]) {
        names[0] += "-A";
        names[1] += "-B";
    }
    return names;
}

// Microseconds since the epoch, reduced by 2^62 so that the seed also fits a signed 64-bit number.
uint64_t seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % (1LL << 62));
}

// One match, played by a single call of run(). The members fill up in the order of its steps, and
// later steps rely on them: playPairs needs the seed, the resume point, the players and the
// records file to be settled.
class MatchRunner {
public:
    MatchRunner(const MatchSettings& settings, std::ostream& out, std::ostream& err)
        : settings_(settings),
          out_(out),
          err_(err),
          nameA_(engineNames(settings)[0]),
          nameB_(engineNames(settings)[1]),
          summary_(nameA_, nameB_) {
        // The smaller limit wins: 5 games with 10 pairs gives min(5, 20) = 5, so the last pair is
        // played by half.
        totalGames_ = settings.games > 0 ? std::min(settings.games, 2 * settings.pairs) : 2 * settings.pairs;
    }

    int run() {
        // A misspelt built-in is refused here, before a directory is created or a player is made.
        for (const std::string* playerArg : {&settings_.specA, &settings_.specB})
            if (playerArg->rfind("builtin:", 0) == 0 && !isBuiltinSpec(*playerArg)) {
                err_ << "pebblon-referee: unknown built-in player " << *playerArg << "\n";
                return EXIT_USAGE;
            }
        // The page and port checks come before findResumePointAndSeed, which is the first step to
        // create directories and take the lock.
        if (const int status = checkPageTarget(); status != EXIT_MATCH_FINISHED) return status;
        if (const int status = checkHttpPort(); status != EXIT_MATCH_FINISHED) return status;
        // This has to precede openRecords: it takes the lock, reads the old records and fills
        // resumed_, from which openRecords writes the file anew.
        if (const int status = findResumePointAndSeed(); status != EXIT_MATCH_FINISHED) return status;
        out_ << "Seed " << seed_ << " (repeat with --seed " << seed_ << ")" << std::endl;
        if (json()) {
            seatA_ = makeJsonSeat(settings_.specA, nameA_, settings_.player);
            seatB_ = makeJsonSeat(settings_.specB, nameB_, settings_.player);
        } else if (!http()) {
            playerA_ = makePlayer(settings_.specA, nameA_, settings_.player, settings_.game.profile);
            playerB_ = makePlayer(settings_.specB, nameB_, settings_.player, settings_.game.profile);
        }
        // An HTTP engine is started with its match: one that cannot join loses that game.
        if (!http() && !playersReady()) return EXIT_PLAYER_FAILED;
        // The records file is rewritten only after the ready check, so a player that does not
        // answer ends the run with the earlier records still as they were.
        if (const int status = openRecords(); status != EXIT_MATCH_FINISHED) return status;
        return playPairs();
    }

private:
    // Shards get separate files, so processes that share an output directory do not overwrite each
    // other. The lock and the side file take their names from this path too.
    std::string recordsPath() const {
        const std::string file = settings_.shardCount > 1 ? numbered("games-shard-%d-of-%d.jsonl", settings_.shardIndex,
                                                                     settings_.shardCount)
                                                          : std::string("games.jsonl");
        return (fs::path(settings_.outDir) / file).string();
    }

    std::string sideFilePath() const { return recordsPath() + ".unfinished"; }

    // The page is rewritten after every game: it must not land on the records.
    int checkPageTarget() const {
        if (settings_.htmlFile.empty()) return EXIT_MATCH_FINISHED;
        std::string problem;
        // Without an output directory there is no records file for the page to collide with, so
        // the list stays empty.
        const std::vector<std::string> records =
            settings_.outDir.empty() ? std::vector<std::string>{} : std::vector<std::string>{recordsPath()};
        if (pageMayReplace(settings_.htmlFile, records, false, &problem)) return EXIT_MATCH_FINISHED;
        err_ << "pebblon-referee: --html: " << problem << "\n";
        return EXIT_USAGE;
    }

    // A pinned port is bound again by every game: one taken stops the match before its next game
    // (a game that could not be hosted is no player's fault).
    int checkHttpPort(const char* stopping = "") const {
        const int port = settings_.httpHooks.port;
        std::string problem;
        // The port is tried only for HTTP with a positive number; in other cases nothing is bound
        // and the match goes on.
        if (!http() || port <= 0 || portBindable(port, &problem)) return EXIT_MATCH_FINISHED;
        err_ << "pebblon-referee: " << stopping << "--http-port " << port << ": " << problem
             << "; choose another port, or leave --http-port out for a free one each game\n";
        return EXIT_USAGE;
    }

    // Settles seed_ and resumed_. A seed in the settings is used first; without one, the seed
    // found in resumed records counts, and the clock serves only when there is nothing to resume.
    int findResumePointAndSeed() {
        // The 0 is a placeholder: each successful way out below replaces it when no seed was
        // given.
        seed_ = settings_.seed.value_or(0);
        if (settings_.outDir.empty()) {
            if (!settings_.seed) seed_ = seedFromClock();
            return EXIT_MATCH_FINISHED;
        }
        std::string problem;
        std::error_code ec;
        fs::create_directories(settings_.outDir, ec);
        // The lock comes before the records are judged or read, so that what is decided from them
        // still holds when openRecords rewrites the file.
        auto lock = OutLock::acquire(recordsPath(), &problem);
        if (!lock) {
            err_ << "pebblon-referee: " << problem << "\n";
            return EXIT_USAGE;
        }
        // Moved into a member because the lock must outlast this function and cover the games as
        // well.
        lock_.emplace(std::move(*lock));
        // The players' diagnostics go there; a match that cannot keep them does not start.
        if (const fs::path stderrDir = fs::path(settings_.outDir) / "stderr";
            !fs::create_directories(stderrDir, ec) && !fs::is_directory(stderrDir)) {
            // create_directories also returns false for a directory that was already there, so
            // this is reached only when the path is not a directory afterwards. The error code may
            // be clear, hence the optional text.
            err_ << "pebblon-referee: cannot create " << stderrDir.string() << (ec ? ": " + ec.message() : "") << "\n";
            return EXIT_USAGE;
        }
        if (!RecordFile::usable(recordsPath(), settings_.existingRecords, &problem)) {
            err_ << "pebblon-referee: " << problem << "\n";
            return EXIT_USAGE;
        }
        // Old lines are read only when resuming. In the other modes the list is empty, and the
        // match starts from its first pair.
        const std::vector<std::string> lines = settings_.existingRecords == ExistingRecords::Resume
                                                   ? RecordFile::readWholeLines(recordsPath())
                                                   : std::vector<std::string>{};
        // Nothing to resume: resumed_ keeps its empty default, and the later steps treat the match
        // as new.
        if (lines.empty()) {
            if (!settings_.seed) seed_ = seedFromClock();
            return EXIT_MATCH_FINISHED;
        }
        const GameSettings& game = settings_.game;
        const std::string kind = std::string(protocolName(game.protocol)) + " " + physicsName(game.profile.physics) +
                                 " " + rulesName(game.profile.rules);
        // The seed goes in as an optional, so a resume without --seed can take the one the records
        // were played with.
        const auto point = findResumePoint(lines, {nameA_, nameB_, settings_.seed, totalGames_, kind}, &problem);
        if (!point) {
            err_ << "pebblon-referee: cannot resume from " << recordsPath() << ": " << problem << "\n";
            return EXIT_USAGE;
        }
        // The remaining pairs derive their seeds from this value, so it must be the one behind the
        // games already kept.
        seed_ = point->seed;
        resumed_ = *point;
        return EXIT_MATCH_FINISHED;
    }

    // Asks A, then B, and stops at the first that is not ready. It uses the seats or players made
    // in run(), so it must not be called for HTTP, which has neither.
    bool playersReady() {
        const std::chrono::milliseconds readyTimeout(settings_.game.readyTimeoutMs);
        for (const auto& [letter, name, playerArg] :
             {std::tuple{"A", &nameA_, &settings_.specA}, std::tuple{"B", &nameB_, &settings_.specB}}) {
            // The check has its own file per engine, apart from the files of the games. An empty
            // path stands for no output directory.
            const std::string stderrPath =
                settings_.outDir.empty()
                    ? std::string()
                    : (fs::path(settings_.outDir) / "stderr" / ("ready-check-" + fileNamePart(*name) + ".txt"))
                          .string();
            if (!stderrPath.empty()) {
                std::error_code ignored;
                fs::create_directories(fs::path(stderrPath).parent_path(), ignored);
            }
            const bool isA = *letter == 'A';
            const auto problem = json() ? checkJsonReady(isA ? *seatA_ : *seatB_, readyTimeout, stderrPath)
                                        : checkReady(isA ? *playerA_ : *playerB_, readyTimeout, stderrPath);
            if (problem) {
                err_ << "pebblon-referee: " << playerLabel(letter, *name, *playerArg) << " is not ready: " << *problem
                     << "\n";
                return false;
            }
        }
        return true;
    }

    int openRecords() {
        // records_ stays empty here, and playOne takes that as having nothing to append to.
        if (settings_.outDir.empty()) return EXIT_MATCH_FINISHED;
        std::error_code ec;
        fs::create_directories(fs::path(settings_.outDir) / "stderr", ec);
        if (settings_.pictures) fs::create_directories(fs::path(settings_.outDir) / "pictures", ec);
        std::string problem;
        // The records of unfinished pairs go aside before the file is rewritten without them.
        if (!resumed_.setAside.empty() && !appendRecordLines(sideFilePath(), resumed_.setAside, &problem)) {
            err_ << "pebblon-referee: cannot resume: " << problem << "\n";
            return EXIT_USAGE;
        }
        // If this step fails, the set-aside records are already in the side file. For a new match
        // the kept list is empty.
        records_ = RecordFile::create(recordsPath(), resumed_.kept, &problem);
        if (!records_) {
            err_ << "pebblon-referee: " << problem << "\n";
            return EXIT_USAGE;
        }
        if (!resumed_.kept.empty() || !resumed_.setAside.empty()) {
            out_ << "Resuming: " << resumed_.completePairs.size() << " complete pair(s), " << resumed_.games.size()
                 << " game(s) kept from " << recordsPath();
            if (!resumed_.setAside.empty())
                out_ << "; " << resumed_.setAside.size() << " record(s) of unfinished pairs moved to " << sideFilePath()
                     << " and their pairs played again";
            out_ << std::endl;
        }
        return EXIT_MATCH_FINISHED;
    }

    // Resumed games count too, as playPairs adds them to the summary first: a match that was
    // already decided plays no further pair. The games() test keeps the SPRT from being asked
    // about an empty tally.
    bool decided() const {
        return settings_.sprt && summary_.tally().games() > 0 &&
               summary_.sprtDecision(*settings_.sprt) != SprtDecision::Continue;
    }

    // The page shows every game of the match so far, the resumed ones too.
    void addToReplayPage(const std::string& recordLine) {
        if (settings_.htmlFile.empty()) return;
        try {
            replayed_.push_back(replayGame(nlohmann::json::parse(recordLine)));
        } catch (const std::exception& e) {  // a kept record the page cannot show: the match goes on
            err_ << "pebblon-referee: the replay page leaves out a game: " << e.what() << "\n";
            return;
        }
        std::string error;
        // A page that cannot be written is only reported; the records do not depend on it, and the
        // next game tries again with the full list.
        if (!writeReplayPage(replayed_, settings_.htmlFile, &error)) err_ << "pebblon-referee: " << error << "\n";
    }

    int playPairs() {
        // The kept games enter the summary before the loop, since its condition and the final
        // table must cover them.
        for (const RecordDigest& game : resumed_.games) addRecordToSummary(game, summary_);
        for (const std::string& line : resumed_.kept) addToReplayPage(line);
        // decided() is asked between pairs only, so the test does not stop a match after the first
        // game of a pair.
        for (int pair = 0; pair < settings_.pairs && !decided(); ++pair) {
            // shardIndex counts from 1 and pairs from 0: with 3 shards, shard 2 plays pairs 1, 4,
            // 7 and so on. Pairs found complete in the records are passed over.
            if (pair % settings_.shardCount != settings_.shardIndex - 1 || resumed_.completePairs.count(pair)) continue;
            for (int round = 0; round < 2; ++round) {
                const int game = 2 * pair + round;
                if (game >= totalGames_) break;
                // The two flags tell a refused write or a taken port from an engine that kept
                // crashing, which leaves both unset. The final table is not printed on this way
                // out.
                if (!playOne(pair, round)) return outRefused_ || portTaken_ ? EXIT_USAGE : EXIT_PLAYER_FAILED;
                // playedHere_ counts the games of this run, not the resumed ones: with reportEvery
                // 10, the interim line follows the 10th and 20th game played here.
                if (settings_.reportEvery > 0 && ++playedHere_ % settings_.reportEvery == 0)
                    out_ << summary_.interimLine(settings_.sprt) << std::endl;
            }
        }
        out_ << std::endl;
        summary_.printTable(out_, settings_.sprt);
        if (!settings_.outDir.empty())
            out_ << (settings_.pictures ? "Records and pictures in " : "Records in ") << settings_.outDir << std::endl;
        if (!settings_.htmlFile.empty()) out_ << "Replay page " << settings_.htmlFile << std::endl;
        return EXIT_MATCH_FINISHED;
    }

    // Plays one game of a pair; false when the match must stop.
    bool playOne(int pair, int round) {
        const int game = 2 * pair + round;
        // Seed and start position hang on the pair number, not on what was played before, so a
        // resumed or sharded match gives a pair the same ones. With four starts, pair 5 takes
        // start 1.
        const uint64_t pairSeed = mixSeed(seed_, static_cast<uint64_t>(pair));
        const int aSide = round;  // A throws first in the first end of the pair's first game
        // run() has tried the port once already, but a game may end long after that, and another
        // program can have taken it in between.
        if (checkHttpPort("stopping the match: ") != EXIT_MATCH_FINISHED) {
            portTaken_ = true;
            return false;
        }
        // Names by side, pointing at the members: in the second round aSide is 1, so side 0 is
        // engine B and side 1 is engine A.
        const std::array<const std::string*, 2> names{aSide == 0 ? &nameA_ : &nameB_, aSide == 0 ? &nameB_ : &nameA_};
        out_ << "Started game " << game + 1 << " of " << totalGames_ << " (" << *names[0] << " vs " << *names[1] << ")"
             << std::endl;
        GameFiles files;
        if (!settings_.outDir.empty())
            for (int side = 0; side < 2; ++side)
                files.stderrPaths[side] = (fs::path(settings_.outDir) / "stderr" /
                                           (numbered("game-%04d-", game + 1) + fileNamePart(*names[side]) + ".txt"))
                                              .string();
        // A program's diagnostics that cannot be kept stop the match, not the program's game.
        for (int side = 0; side < 2; ++side) {
            const std::string& playerArg = side == aSide ? settings_.specA : settings_.specB;
            const std::string& path = files.stderrPaths[side];
            // Opening the stream is the test: it creates or empties the file and closes it again
            // at once. Built-ins are passed over, and so are the empty paths of a match without an
            // output directory.
            if (!path.empty() && !isBuiltinSpec(playerArg) && !std::ofstream(path)) {
                err_ << "pebblon-referee: stopping the match: cannot create " << path << "\n";
                outRefused_ = true;
                return false;
            }
        }
        // A copy, because the thinking times belong to the engines and have to follow them across
        // the sides: with aSide 1, A's time goes into slot 1 and B's into slot 0.
        GameSettings gameSettings = settings_.game;
        gameSettings.sideThinkingTimeMs[aSide] = settings_.timeMsA;
        gameSettings.sideThinkingTimeMs[1 - aSide] = settings_.timeMsB;
        // Both games of a pair start from the same situation, with the sides swapped.
        const std::optional<StartPosition> start =
            settings_.starts.empty()
                ? std::nullopt
                : std::optional<StartPosition>(settings_.starts[static_cast<size_t>(pair) % settings_.starts.size()]);
        // Copied for this game, since the hook carries the game's number. It replaces any hosted
        // hook from the settings and matters only to the HTTP branch.
        HostedGameHooks hooks = settings_.httpHooks;
        hooks.hosted = [this, game](const std::string& url, const std::string& id) {
            err_ << watchLine(url, id, game, settings_.httpHooks.port > 0) << std::endl;
        };
        // All three branches take the engine of side 0 first. HTTP gets the player arguments, as
        // its engines start with the game; the others reuse the seats or players made in run().
        const GameRecord record =
            http()   ? playHttpGame({aSide == 0 ? settings_.specA : settings_.specB,
                                   aSide == 0 ? settings_.specB : settings_.specA},
                                    {*names[0], *names[1]}, gameSettings, settings_.player, pairSeed, files, start, hooks)
            : json() ? playJsonGame(aSide == 0 ? *seatA_ : *seatB_, aSide == 0 ? *seatB_ : *seatA_, gameSettings,
                                    pairSeed, files, start)
                     : playGame(aSide == 0 ? *playerA_ : *playerB_, aSide == 0 ? *playerB_ : *playerA_, gameSettings,
                                pairSeed, files, start);
        const GamePlace place{game, pair, nameA_, nameB_, aSide, settings_.specA, settings_.specB, seed_};
        const bool normal = record.termination == Termination::Normal;
        // Points are converted to engine A's view, and an empty reason marks a game that ended
        // normally.
        summary_.addGame(pair, pointsForA(record, aSide), normal ? "" : terminationName(record.termination),
                         !normal && record.failedSide == aSide, record.firstHammerSide == aSide);
        for (const ShotRecord& shot : record.shots) summary_.noteReplyTime(shot.side == aSide, shot.thinkMs);
        const std::string recordLine = gameRecordJson(record, place);
        // On failure the summary has already counted this game, but playPairs returns without
        // printing the table. Without an output directory records_ is empty and the step is
        // skipped.
        if (records_ && !records_->append(recordLine)) {
            // Going on would play games whose results are lost: stop, keeping what was written.
            err_ << "pebblon-referee: stopping the match: could not write the record of game " << game + 1 << " to "
                 << recordsPath() << " (" << std::strerror(errno) << "); the records before it are kept\n";
            outRefused_ = true;
            return false;
        }
        // This follows the append, so a game whose record was refused does not appear on the page.
        addToReplayPage(recordLine);
        if (settings_.pictures && !settings_.outDir.empty())
            for (const EndRecord& end : record.ends) {
                const fs::path path =
                    fs::path(settings_.outDir) / "pictures" / numbered("game-%04d-end-%02d.svg", game + 1, end.end + 1);
                std::ofstream picture(path);
                // The flush brings a write error out here, where it can be reported; left to the
                // destructor it would pass unnoticed. A lost picture does not stop the match.
                if (!(picture << endPicture(end, record.names, game) << std::flush))
                    err_ << "pebblon-referee: cannot write " << path.string() << "\n";
            }
        // Read from side 0, the first name on the line: in a pair's second game "1-0" is a win for
        // engine B.
        const char* result = record.winner == 0 ? "1-0" : record.winner == 1 ? "0-1" : "1/2-1/2";
        out_ << "Finished game " << game + 1 << " (" << *names[0] << " vs " << *names[1] << "): " << result << " {"
             << record.total[0] << " - " << record.total[1] << " in " << record.ends.size() << " ends";
        if (!normal)
            out_ << "; " << record.names[record.failedSide] << " loses by " << terminationName(record.termination)
                 << (record.problem.empty() ? "" : ": " + record.problem);
        out_ << "}" << std::endl;
        out_ << summary_.progressLine() << std::endl;
        // Counted last, so the game that ends the match is already in the records and in the
        // printed progress.
        if (crashStreaks_.note(record, aSide, settings_.maxConsecutiveCrashes)) {
            const bool aFailed = record.failedSide == aSide;
            const std::string diagnostics = firstStderrLines(files.stderrPaths[record.failedSide]);
            err_ << "pebblon-referee: stopping the match: "
                 << playerLabel(aFailed ? "A" : "B", aFailed ? nameA_ : nameB_,
                                aFailed ? settings_.specA : settings_.specB)
                 << " crashed in " << settings_.maxConsecutiveCrashes << " games in a row; last: " << record.problem
                 << (diagnostics.empty() ? "" : "; its standard error: " + diagnostics) << "\n";
            return false;
        }
        return true;
    }

    // The settings and both streams belong to the caller and must outlive the runner.
    const MatchSettings& settings_;
    std::ostream& out_;
    std::ostream& err_;
    const std::string nameA_, nameB_;
    // Declared after the names because it is built from them, and members are initialised in the
    // order of declaration.
    MatchSummary summary_;
    int totalGames_ = 0;
    uint64_t seed_ = 0;
    // Empty unless records were resumed; the loops over it then do nothing.
    ResumePoint resumed_;
    bool json() const { return settings_.game.protocol == Protocol::Json; }
    bool http() const { return settings_.game.protocol == Protocol::Http; }

    // At most one of these two pairs is filled, as the protocol decides; with HTTP both stay null.
    std::unique_ptr<Player> playerA_, playerB_;  // text protocol
    std::unique_ptr<JsonSeat> seatA_, seatB_;    // JSON protocol
    std::optional<OutLock> lock_;                // held while the match runs
    std::optional<RecordFile> records_;
    bool outRefused_ = false;  // the match stopped because OUT refused a write
    bool portTaken_ = false;   // the match stopped because another program took the pinned port
    CrashStreaks crashStreaks_;
    int playedHere_ = 0;
    std::vector<nlohmann::json> replayed_;  // the games so far, as the replay page shows them
};

}  // namespace

std::string defaultPlayerName(const std::string& playerArg) {
    // 8 is the length of "builtin:", so what follows it is the name.
    if (playerArg.rfind("builtin:", 0) == 0) return playerArg.substr(8);
    std::istringstream in(playerArg);
    std::string program;
    in >> program;
    // Only the first word of the command counts, without its directory: "bin/curler --fast" gives
    // "curler".
    return oneWord(fs::path(program).filename().string());
}

int runMatch(const MatchSettings& settings, std::ostream& out, std::ostream& err) {
    // The runner is a temporary, so its players, records file and lock are gone before the caller
    // gets the status.
    return MatchRunner(settings, out, err).run();
}

}  // namespace Pebblon::Referee
