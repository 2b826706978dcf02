// The runner under careless and hostile use: no record is lost, nothing is
// written outside OUT, and nothing an engine started outlives its game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "referee/match/match.h"
#include "referee/tests/referee_process.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(fileText(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool processExists(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)); }

std::vector<pid_t> readPids(const fs::path& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (pid_t p; in >> p;) pids.push_back(p);
    return pids;
}

struct RefereeRun {
    int status = -1;     // the exit status, or -1 when it had to be killed or died of a signal
    std::string output;  // standard output and error together
};

// Runs the referee binary to its end, killing it after `patience`.
RefereeRun runReferee(const std::vector<std::string>& args, const fs::path& scratch,
                      std::chrono::seconds patience = std::chrono::seconds(60)) {
    const fs::path outputFile = scratch / "referee-output.txt";
    const pid_t pid = startReferee(args, outputFile, true);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {-1, "(killed after " + std::to_string(patience.count()) + " s) " + fileText(outputFile)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(outputFile)};
}

class RefereeHostileUse : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("referee-hostile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A short match of the built-in players into `out`.
    MatchSettings quickMatch(const fs::path& out, int pairs = 1) const {
        MatchSettings s;
        s.specA = "builtin:greedy";
        s.specB = "builtin:draw";
        s.pairs = pairs;
        s.seed = 11;
        s.game.ends = 1;
        s.game.extraEndsCap = 0;
        s.game.recordPaths = false;
        s.outDir = out.string();
        return s;
    }

    // Records of a finished match of `pairs` pairs, in `out`/games.jsonl.
    fs::path recordsOf(const fs::path& out, int pairs) const {
        std::ostringstream progress, err;
        EXPECT_EQ(runMatch(quickMatch(out, pairs), progress, err), EXIT_MATCH_FINISHED) << err.str();
        return out / "games.jsonl";
    }

    fs::path dir_;
};

// A replay page never lands on records; another existing file is replaced
// only when it is a page or the user forces it.
TEST_F(RefereeHostileUse, APageNeverReplacesRecords) {
    const fs::path records = recordsOf(dir_ / "out", 1);
    const std::string kept = fileText(records);
    writeText(dir_ / "copy.jsonl", kept);
    writeText(dir_ / "notes.txt", "my notes\n");
    writeText(dir_ / "old.html", "<!DOCTYPE html>\n");
    const std::string r = records.string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"over its own input", {"replay", r, "-o", r}, 2},
        {"over its own input, forced", {"replay", r, "-o", r, "--force"}, 2},
        {"over other records, forced", {"replay", r, "-o", (dir_ / "copy.jsonl").string(), "--force"}, 2},
        {"over a file that is no page", {"replay", r, "-o", (dir_ / "notes.txt").string()}, 2},
        {"over an old page", {"replay", r, "-o", (dir_ / "old.html").string()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RefereeRun run = runReferee(c.args, dir_);
        EXPECT_EQ(run.status, c.status) << run.output;
        if (c.status == 2) { EXPECT_NE(run.output.find(c.args[3]), std::string::npos) << run.output; }
    }
    EXPECT_EQ(fileText(records), kept);
    EXPECT_EQ(fileText(dir_ / "copy.jsonl"), kept);
    EXPECT_EQ(fileText(dir_ / "notes.txt"), "my notes\n");
    EXPECT_EQ(runReferee({"replay", r, "-o", (dir_ / "notes.txt").string(), "--force"}, dir_).status, 0);
    EXPECT_EQ(fileText(dir_ / "notes.txt").rfind("<!DOCTYPE html>", 0), 0u);

    // During a match, --html on the records it writes, or on other records, is refused before a game.
    for (const fs::path& page : {dir_ / "fresh" / "games.jsonl", records}) {
        SCOPED_TRACE(page.string());
        MatchSettings s = quickMatch(dir_ / "fresh");
        s.htmlFile = page.string();
        std::ostringstream progress, err;
        EXPECT_EQ(runMatch(s, progress, err), EXIT_USAGE);
        EXPECT_NE(err.str().find("must not replace records"), std::string::npos) << err.str();
        EXPECT_EQ(progress.str().find("Started game"), std::string::npos);
    }
    EXPECT_EQ(fileText(records), kept);
}

// A resume keeps every complete record: games beyond the match or a line it
// cannot read stop it with the file untouched, and the records of an
// unfinished pair are moved aside, not dropped.
TEST_F(RefereeHostileUse, AResumeNeverDeletesACompleteRecord) {
    const fs::path records = recordsOf(dir_ / "out", 2);
    const std::vector<std::string> lines = linesOf(records);
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::string> corrupted = lines;
    corrupted[1] = "{\"game\": 1, \"pair\": 0, garbled";
    const struct {
        const char* name;
        std::vector<std::string> file;
        int pairs;
        const char* said;
    } refused[] = {
        {"fewer pairs than the records hold", lines, 1, "beyond the 2 games of this match"},
        {"a line it cannot read", corrupted, 2, "line 2 cannot be read"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        writeText(records, joined(c.file));
        MatchSettings s = quickMatch(dir_ / "out", c.pairs);
        s.existingRecords = ExistingRecords::Resume;
        std::ostringstream progress, err;
        EXPECT_EQ(runMatch(s, progress, err), EXIT_USAGE) << progress.str();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        EXPECT_EQ(fileText(records), joined(c.file));
    }

    // The last pair lacks its second game: its first is moved aside and the pair played again.
    writeText(records, joined({lines[0], lines[1], lines[2]}));
    MatchSettings s = quickMatch(dir_ / "out", 2);
    s.existingRecords = ExistingRecords::Resume;
    std::ostringstream progress, err;
    ASSERT_EQ(runMatch(s, progress, err), EXIT_MATCH_FINISHED) << err.str();
    const fs::path aside = dir_ / "out" / "games.jsonl.unfinished";
    EXPECT_EQ(fileText(aside), lines[2] + "\n");
    EXPECT_NE(progress.str().find("moved to " + aside.string()), std::string::npos) << progress.str();
    EXPECT_EQ(linesOf(records).size(), 4u);
}

// Two referees on one OUT: the second refuses, naming the first, and the
// first one's lock dies with it.
TEST_F(RefereeHostileUse, ASecondRefereeOnTheSameOutIsRefused) {
    const fs::path out = dir_ / "out";
    const fs::path pidFile = dir_ / "pids.txt";
    // The first referee waits a minute for a player that never gets ready.
    const pid_t first =
        startReferee({"--player-a", std::string(REFEREE_FAKES_DIR) + "/never_ready.sh " + pidFile.string(),
                      "--player-b", "builtin:draw", "--ready-timeout-ms", "60000", "--out", out.string()},
                     dir_ / "first.txt");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readPids(pidFile).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(readPids(pidFile).empty()) << fileText(dir_ / "first.txt");

    std::ostringstream progress, err;
    EXPECT_EQ(runMatch(quickMatch(out), progress, err), EXIT_USAGE);
    EXPECT_NE(err.str().find("in use by another referee (pid " + std::to_string(first) + ")"), std::string::npos)
        << err.str();
    EXPECT_FALSE(fs::exists(out / "games.jsonl"));

    ::kill(first, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    std::ostringstream again, againErr;
    EXPECT_EQ(runMatch(quickMatch(out), again, againErr), EXIT_MATCH_FINISHED) << againErr.str();
    EXPECT_EQ(linesOf(out / "games.jsonl").size(), 2u);
}

// Every file the run writes stays inside OUT whatever the engines are
// called, and a file it cannot create stops it with the reason.
TEST_F(RefereeHostileUse, NamesNeverLeadFilesOutOfOut) {
    const fs::path out = dir_ / "a" / "b" / "out";
    const fs::path pidFile = dir_ / "pids.txt";
    MatchSettings s = quickMatch(out);
    s.specA = std::string(REFEREE_FAKE_PLAYER) + " normal " + pidFile.string();
    s.nameA = "x/../../../../escaped";
    s.specB = std::string(REFEREE_FAKE_PLAYER) + " normal " + pidFile.string();
    s.nameB = "..";
    std::ostringstream progress, err;
    ASSERT_EQ(runMatch(s, progress, err), EXIT_MATCH_FINISHED) << err.str();
    int stderrFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        if (entry.path() == pidFile || entry.is_directory()) continue;
        const std::string inside = fs::relative(entry.path(), out).string();
        EXPECT_NE(inside.rfind("..", 0), 0u) << entry.path() << " is outside " << out;
        stderrFiles += entry.path().parent_path() == out / "stderr";
    }
    EXPECT_EQ(stderrFiles, 6);  // each engine's ready check and its two games

    const fs::path blocked = dir_ / "blocked";
    fs::create_directories(blocked);
    writeText(blocked / "stderr", "a file where the directory should be\n");
    MatchSettings b = quickMatch(blocked);
    b.specA = s.specA;
    std::ostringstream progress2, err2;
    EXPECT_EQ(runMatch(b, progress2, err2), EXIT_USAGE);
    EXPECT_NE(err2.str().find("cannot create " + (blocked / "stderr").string()), std::string::npos) << err2.str();

    // A game's file that cannot be created (a directory stands in its way) stops the match before that game.
    const fs::path gameFile = dir_ / "taken" / "stderr" / "game-0001-fake.txt";
    fs::create_directories(gameFile);
    MatchSettings t = quickMatch(dir_ / "taken");
    t.specA = s.specA;
    t.nameA = "fake";
    std::ostringstream progress3, err3;
    EXPECT_EQ(runMatch(t, progress3, err3), EXIT_USAGE);
    EXPECT_NE(err3.str().find("cannot create " + gameFile.string()), std::string::npos) << err3.str();
    EXPECT_EQ(progress3.str().find("Finished game"), std::string::npos);
}

// The text of the replay page's data element.
std::string pageData(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"replay-data\">";
    const size_t from = page.find(open);
    const size_t to = page.find("</script>", from);
    if (from == std::string::npos || to == std::string::npos) return "";
    return page.substr(from + open.size(), to - from - open.size());
}

// Whether `text` is UTF-8 that XML accepts: no control bytes but line ends and tabs.
bool xmlCharacters(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x20 && lead != '\n' && lead != '\t' && lead != '\r') return false;
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        if (length == 0 || lead > 0xf4 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Names that would end the page's data early or break the pictures' XML are
// shown as they are, the page's script runs, and the pictures stay well-formed.
TEST_F(RefereeHostileUse, AnyNameShowsInThePageAndThePictures) {
    MatchSettings s = quickMatch(dir_ / "out");
    s.nameA = "<!--<script>&\xe2\x80\xa8";
    s.nameB = "bell\x07-\xff\xfe-</script>";
    s.pictures = true;
    s.htmlFile = (dir_ / "match.html").string();
    std::ostringstream progress, err;
    ASSERT_EQ(runMatch(s, progress, err), EXIT_MATCH_FINISHED) << err.str();

    const std::string data = pageData(fileText(dir_ / "match.html"));
    ASSERT_FALSE(data.empty());
    for (const std::string bad : {"<", ">", "&", "\xe2\x80\xa8"}) EXPECT_EQ(data.find(bad), std::string::npos) << bad;
    const json games = json::parse(data).at("games");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0]["engines"]["a"], s.nameA);

    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "out" / "pictures")) {
        const std::string svg = fileText(entry.path());
        EXPECT_TRUE(xmlCharacters(svg)) << entry.path();
        EXPECT_NE(svg.find("&lt;!--&lt;script&gt;&amp;"), std::string::npos);
        ++pictures;
    }
    EXPECT_EQ(pictures, 2);
}

// A record edited to hold numbers no physics wrote is refused with a reason
// by replay and summarize, at once.
TEST_F(RefereeHostileUse, NumbersOutsideThePhysicsAreRefused) {
    const fs::path records = recordsOf(dir_ / "out", 1);
    const json record = json::parse(linesOf(records).at(0));
    size_t played = 0;
    while (record["shots"][played].value("discarded", false)) ++played;
    const std::string shot = "/shots/" + std::to_string(played);
    const struct {
        const char* name;
        std::string at;     // where the edit goes
        std::string value;  // JSON text
        const char* said;
        bool summarized;  // a field summarize reads too
    } cases[] = {
        {"a velocity of 1e308", shot + "/asked/1", "1e308", "a velocity out of range", false},
        {"a thrown velocity of -1e308", shot + "/thrown/0", "-1e308", "a velocity out of range", false},
        {"a velocity past the doubles", shot + "/asked/0", "1e400", "not a game record", false},
        {"a stone far off", shot + "/after/0", "[1e300, 4.0]", "a stone's place out of range", false},
        {"a reply time of 1e300", shot + "/think_ms", "1e300", "a reply time out of range", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Spliced in as text: 1e400 has no double to go through.
        json marked = record;
        marked[json::json_pointer(c.at)] = "@@HERE@@";
        std::string line = marked.dump();
        line.replace(line.find("\"@@HERE@@\""), 10, c.value);
        writeText(dir_ / "edited.jsonl", line + "\n");
        const RefereeRun replay =
            runReferee({"replay", (dir_ / "edited.jsonl").string(), "-o", (dir_ / "p.html").string()}, dir_,
                       std::chrono::seconds(20));
        EXPECT_EQ(replay.status, 2) << replay.output;
        EXPECT_NE(replay.output.find(c.said), std::string::npos) << replay.output;
        if (c.summarized) {
            const RefereeRun summary = runReferee({"summarize", (dir_ / "edited.jsonl").string()}, dir_);
            EXPECT_EQ(summary.status, 1) << summary.output;
        }
    }
}

// Records that cannot be written end the match with status 2, keeping every
// whole record written before, and leave no half page about.
TEST_F(RefereeHostileUse, ARecordThatCannotBeWrittenStopsTheMatch) {
    const std::vector<std::string> full = linesOf(recordsOf(dir_ / "measure", 1));
    ASSERT_EQ(full.size(), 2u);
    MatchSettings s = quickMatch(dir_ / "out");
    s.htmlFile = (dir_ / "out" / "match.html").string();
    // Room for the first record and half of the second, in every file this process writes.
    const rlim_t room = full[0].size() + 1 + full[1].size() / 2;
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const rlimit limited{room, before.rlim_max};
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // a refused write fails instead of ending the process
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::ostringstream progress, err;
    const int status = runMatch(s, progress, err);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(status, EXIT_USAGE) << progress.str();
    EXPECT_NE(err.str().find("could not write the record of game 2"), std::string::npos) << err.str();
    EXPECT_EQ(progress.str().find("Records in"), std::string::npos);
    const std::vector<std::string> kept = linesOf(dir_ / "out" / "games.jsonl");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(json::parse(kept[0]).at("game"), 0);
    for (const auto& entry : fs::directory_iterator(dir_ / "out"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Whatever an engine starts, even in a session of its own, ends with its game.
TEST_F(RefereeHostileUse, NothingAnEngineStartedOutlivesItsGame) {
    const fs::path pidFile = dir_ / "pids.txt";
    MatchSettings s = quickMatch(dir_ / "out");
    s.specA =
        std::string(REFEREE_FAKES_DIR) + "/runaway.sh " + pidFile.string() + " " + REFEREE_FAKE_PLAYER + " normal";
    std::ostringstream progress, err;
    ASSERT_EQ(runMatch(s, progress, err), EXIT_MATCH_FINISHED) << err.str();
    const std::vector<pid_t> pids = readPids(pidFile);
    EXPECT_GE(pids.size(), 6u);  // the ready check and two games: the player and its runaway child each
    for (pid_t pid : pids) {
        EXPECT_FALSE(processExists(pid)) << "pid " << pid;
        if (processExists(pid)) ::kill(pid, SIGKILL);
    }
}

// SIGHUP, SIGTERM and SIGINT stop the referee and take every engine process with it.
TEST_F(RefereeHostileUse, StoppingSignalsTakeTheEnginesAlong) {
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path pidFile = dir_ / ("pids-" + std::to_string(signal) + ".txt");
        const std::string player =
            std::string(REFEREE_FAKES_DIR) + "/runaway.sh " + pidFile.string() + " " + REFEREE_FAKE_PLAYER + " silent";
        const pid_t referee = startReferee({"--player-a", player, "--player-b", "builtin:draw", "--time-ms", "60000"},
                                           dir_ / "referee.txt", true);
        // The ready check's pair, then the game's player and its child.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readPids(pidFile).size() < 4 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(readPids(pidFile).size(), 4u) << fileText(dir_ / "referee.txt");
        ::kill(referee, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(referee, &status, 0), referee);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        for (pid_t pid : readPids(pidFile)) {
            EXPECT_FALSE(processExists(pid)) << "pid " << pid;
            if (processExists(pid)) ::kill(pid, SIGKILL);
        }
    }
}

// An engine that floods its output leaves only the start of it in the record, with its length.
TEST_F(RefereeHostileUse, AFloodOfOutputIsKeptShortInTheRecord) {
    MatchSettings s = quickMatch(dir_ / "out");
    s.specA = std::string(REFEREE_FAKE_PLAYER) + " flood " + (dir_ / "pids.txt").string() + " 4";
    s.game.thinkingTimeMs = 5000;
    s.player.shutdownGrace = std::chrono::milliseconds(100);
    std::ostringstream progress, err;
    ASSERT_EQ(runMatch(s, progress, err), EXIT_MATCH_FINISHED) << err.str();
    const auto records = linesOf(dir_ / "out" / "games.jsonl");
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& line : records) {
        EXPECT_LT(line.size(), 64u * 1024u);
        const json record = json::parse(line);
        EXPECT_EQ(record["termination"]["reason"], "illegal");
        bool flood = false;
        for (const json& m : record["messages"]) {
            if (!m.contains("from") || m["text"].get<std::string>().rfind("xxxx", 0) != 0) continue;
            flood = true;
            EXPECT_LE(m["text"].get<std::string>().size(), 300u);
            EXPECT_GT(m.value("length", 0), 1024);
        }
        EXPECT_TRUE(flood);
    }
}

}  // namespace
}  // namespace Pebblon::Referee
