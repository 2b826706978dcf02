// The client's fuzz targets' checks in the ordinary test suite: every seed
// conversation of fuzz/corpus and every input the fuzzer ever broke the
// loop with, replayed through the same driver (fuzz/loop_driver.h), the
// record rules themselves shown to reject broken records, and every input of
// the JSON session's corpus replayed through its rules
// (fuzz/json_session_rules.h).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/startup.h"
#include "fuzz/conversation_blocks.h"
#include "fuzz/event_stream_rules.h"
#include "fuzz/json_session_rules.h"
#include "fuzz/loop_driver.h"
#include "fuzz/record_checks.h"

namespace Pebblon {
namespace {

using Fuzzing::ConversationDriver;
using Fuzzing::FUZZ_GAME_LIMIT;
using Fuzzing::splitIntoReads;

std::filesystem::path seedCorpus() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus";
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, EverySeedConversationKeepsTheRecordAndTheRepliesSound) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(seedCorpus())) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    ASSERT_GE(seeds.size(), 20u) << seedCorpus();

    ConversationDriver driver;
    int decisions = 0;
    for (const auto& seed : seeds) {
        const auto outcome = driver.play(splitIntoReads(contents(seed)), FUZZ_GAME_LIMIT);
        EXPECT_EQ(outcome.fault, "") << seed.filename();
        decisions += static_cast<int>(outcome.shots.size());
    }
    EXPECT_GT(decisions, 20);  // the seeds do reach the decision
}

// The inputs of a fuzz target's corpus (fuzz/corpus-TARGET), in name order.
std::vector<std::filesystem::path> corpusOf(const char* target) {
    const std::filesystem::path corpus = seedCorpus().parent_path() / (std::string("corpus-") + target);
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(FuzzRegressions, EveryJsonSessionInputKeepsTheSessionSound) {
    const std::vector<std::filesystem::path> inputs = corpusOf("fuzz_json_session");
    ASSERT_GE(inputs.size(), 7u);
    for (const auto& input : inputs) {
        const std::string bytes = contents(input);
        EXPECT_EQ(Fuzzing::jsonSessionFault(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr)
            << input.filename();
    }
}

TEST(FuzzRegressions, EveryEventStreamInputReadsTheSameInAnyChunksWithinTheLimit) {
    const std::vector<std::filesystem::path> inputs = corpusOf("fuzz_event_stream");
    ASSERT_GE(inputs.size(), 10u);
    size_t events = 0;
    for (const auto& input : inputs) {
        const std::string bytes = contents(input);
        EXPECT_EQ(Fuzzing::eventStreamFault(bytes), nullptr) << input.filename();
        events += Fuzzing::readInChunks(bytes, [](size_t) { return size_t{1}; }).events.size();
    }
    EXPECT_GE(events, 9u);  // the seeds do carry events, not only comments
}

// A server that sends one line far past any state (40 MB, in the network's
// chunks) breaks the stream at the limit: the reader holds no more than that.
TEST(FuzzRegressions, AnEndlessLineBreaksTheStreamAtTheLimit) {
    const std::string chunk(64 * 1024, 'x');
    Http::EventStreamReader reader;
    std::vector<Http::StreamEvent> events;
    bool ok = reader.feed("event: latest_state_update\ndata: ", events);
    size_t fed = 0;
    for (; ok && fed < 40u * 1024 * 1024; fed += chunk.size()) ok = reader.feed(chunk, events);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reader.broken());
    EXPECT_LE(fed, Http::MAX_EVENT_BYTES + chunk.size());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(reader.feed("\n\n", events));  // nothing more is read
    EXPECT_TRUE(events.empty());
}

TEST(FuzzRegressions, TheJsonSessionRulesCatchWhatTheyAreFor) {
    EXPECT_NE(
        Fuzzing::replyFault(R"({"cmd":"move","move":{"type":"shot","velocity":{"x":1,"y":"2"},"rotation":"cw"}})"),
        nullptr);
    EXPECT_NE(Fuzzing::replyFault(R"({"cmd":"move","move":{"type":"shot","velocity":{"x":1,"y":2},"rotation":"up"}})"),
              nullptr);
    EXPECT_NE(Fuzzing::replyFault(R"({"cmd":"hello"})"), nullptr);
    EXPECT_NE(Fuzzing::replyFault("move"), nullptr);
    EXPECT_EQ(Fuzzing::replyFault(R"({"cmd":"move","move":{"type":"shot","velocity":{"x":1,"y":2},"rotation":"cw"}})"),
              nullptr);
}

TEST(FuzzRegressions, ReadsAreSplitAtSeparatorsAndAtFullBlocks) {
    const std::string full(2 * INPUT_BLOCK_BYTES + 5, 'x');
    const std::string go("GO 1 2\0", 7);
    const auto reads = splitIntoReads(go + "\n~\n\n~\n" + full + "\n~\nISREADY");
    ASSERT_EQ(reads.size(), 5u);  // the empty block between two separators is dropped
    EXPECT_EQ(reads[0], go);
    EXPECT_EQ(reads[1].size(), INPUT_BLOCK_BYTES);
    EXPECT_EQ(reads[2].size(), INPUT_BLOCK_BYTES);
    EXPECT_EQ(reads[3], "xxxxx");
    EXPECT_EQ(reads[4], "ISREADY");
    EXPECT_EQ(splitIntoReads(std::string(1000 * INPUT_BLOCK_BYTES, 'y')).size(), Fuzzing::MAX_READS);
}

TEST(FuzzRegressions, TheRecordRulesRejectBrokenRecords) {
    struct Case {
        const char* name;
        void (*breakIt)(ClientField&);
    };
    const Case cases[] = {
        {"negative win count", [](ClientField& f) { f.wins[1] = -1; }},
        {"negative draw count", [](ClientField& f) { f.draws[0][1] = -3; }},
        {"side 2", [](ClientField& f) { f.mySide = 2; }},
        {"side -2", [](ClientField& f) { f.mySide = -2; }},
        {"hammer flag 2", [](ClientField& f) { f.hammer[0] = 2; }},
        {"both hammers", [](ClientField& f) { f.hammer[0] = f.hammer[1] = 1; }},
        {"myHammer -1", [](ClientField& f) { f.myHammer = -1; }},
        {"cells above the total", [](ClientField& f) { f.scoreByEnd[3][0] = 1; }},
        {"both sides scored in an end",
         [](ClientField& f) {
             f.scoreByEnd[2][0] = f.scoreByEnd[2][1] = 1;
             f.totalScore[0] = f.totalScore[1] = 1;
         }},
        {"balance off", [](ClientField& f) { f.scoreBalance = 1; }},
    };
    ClientField sound{};
    sound.hammer[1] = 1;
    sound.mySide = -1;
    ASSERT_EQ(Fuzzing::recordFault(sound), nullptr);
    for (const Case& c : cases) {
        ClientField broken = sound;
        c.breakIt(broken);
        EXPECT_NE(Fuzzing::recordFault(broken), nullptr) << c.name;
    }

    // At GO the side is known and no time is 0.
    ClientField atGo = sound;
    atGo.mySide = 0;
    atGo.timeLeft[0] = atGo.timeLeft[1] = -1;
    EXPECT_EQ(Fuzzing::recordFaultAtGo(atGo), nullptr);
    atGo.timeLeft[1] = 0;
    EXPECT_NE(Fuzzing::recordFaultAtGo(atGo), nullptr);
    atGo.timeLeft[1] = -1;
    atGo.mySide = -1;
    EXPECT_NE(Fuzzing::recordFaultAtGo(atGo), nullptr);

    ClientField later = sound;
    later.losses[0] = 1;
    EXPECT_EQ(Fuzzing::countersShrank(sound, later), nullptr);
    EXPECT_NE(Fuzzing::countersShrank(later, sound), nullptr);
}

TEST(FuzzRegressions, ExpectedRepliesFollowTheReplyDefinition) {
    EXPECT_EQ(Fuzzing::expectedBestShot(0), "BESTSHOT -3.100000 -26.900000 0");
    // All index bits set, the curl bit, and bits the reply does not carry.
    EXPECT_EQ(Fuzzing::expectedBestShot(0xFFFF'7FFE'FFFF'FFFFull), "BESTSHOT 9.299810 -39.299812 0");
    EXPECT_EQ(Fuzzing::expectedBestShot(0x0000'0001'0000'0000ull), "BESTSHOT -3.100000 -26.900000 1");
}

// The headers of the seed conversations, handed to the real move decision:
// shots past the last stone of an end, absurd ends and end counts, extreme
// scores and times, stones off any sheet. Each is one read ending in a GO.
struct HostileGo {
    const char* name;
    std::string read;
};

std::vector<HostileGo> hostileGos() {
    using std::string;
    const string nul(1, '\0');
    string offSheet = "POSITION nan inf -inf 1e39 2.375 4.88";
    for (int i = 6; i < 32; ++i) offSheet += " -1e30";
    return {
        {"shot 16", "SETSTATE 16 0 8" + nul + "GO 300 300" + nul},
        {"shot 99, end -5 of 1000", "SETSTATE 99 -5 1000" + nul + "GO 300 300" + nul},
        {"shot, end and ends at the int limits",
         "SETSTATE -2147483648 2147483647 -2147483648" + nul + "GO 300 300" + nul},
        {"shot -1", "SETSTATE -1 0 8" + nul + "GO 300 300" + nul},
        {"end far before the game", "SETSTATE 3 -1000 8" + nul + "GO 300 300" + nul},
        {"saturated lead, stones off the sheet",
         "SCORE 2147483647" + nul + "SETSTATE 9 2 8" + nul + offSheet + nul + "GO 300 300" + nul},
        {"overdrawn clocks", "SCORE -2147483648" + nul + "SETSTATE 12 7 8" + nul + "GO -5 -7" + nul},
        // The scores above passed the hammer to side 0; this steal drives
        // side 0's lead down to the lowest value the record keeps.
        {"lowest lead, side 0 with the hammer",
         "SCORE -2147483648" + nul + "SETSTATE 13 7 8" + nul + "GO 300 300" + nul},
    };
}

// Runs the production loop with the real search on the hostile reads, in a
// child so that a crash fails this test instead of the whole binary. The
// child reports each finished GO on `progress`, and exits 0 when every GO got
// a whole reply and the loop ended with its input.
[[noreturn]] void decideHostileGosInChild(const std::vector<HostileGo>& gos, int progress) {
    constexpr uint32_t FIXED_CLOCK_SECONDS = 1234567;  // the run does not depend on the clock
    const std::unique_ptr<PlayerContext> context = PlayerContext::create(DEFAULT_GAME_LIMIT, FIXED_CLOCK_SECONDS);
    if (!context) _exit(19);
    int in[2], out[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, in) != 0 || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out) != 0) _exit(20);
    const std::string start = std::string("NEWGAME A B") + '\0';
    send(in[1], start.data(), start.size(), 0);
    ClientField field{};
    for (const HostileGo& go : gos) {
        if (send(in[1], go.read.data(), go.read.size(), 0) != static_cast<ssize_t>(go.read.size())) _exit(21);
    }
    shutdown(in[1], SHUT_WR);

    // The production engine, plus a note of progress after every reply.
    struct ReportingEngine final : Engine {
        Engine& production;
        int progressFd;
        ReportingEngine(Engine& e, int fd) : production(e), progressFd(fd) {}
        void prepare(const EngineGame& game) override { production.prepare(game); }
        void newGame() override { production.newGame(); }
        MoveXY decide(const Brumo::DecisionInput& in) override { return production.decide(in); }
        std::optional<double> searchedValue(const Brumo::DecisionInput& in, uint64_t budgetMs) override {
            return production.searchedValue(in, budgetMs);
        }
        void afterMove() override {
            production.afterMove();
            const char tick = '.';
            (void)!write(progressFd, &tick, 1);
        }
    } engine(context->engine(), progress);
    if (recvCommand(in[0], out[0], engine, field) != LOOP_FINISHED) _exit(22);
    shutdown(out[0], SHUT_WR);
    char reply[256];
    std::size_t replies = 0;
    for (ssize_t n; (n = recv(out[1], reply, sizeof reply, 0)) > 0; ++replies)
        if (std::string(reply, n).rfind("BESTSHOT ", 0) != 0) _exit(23);
    _exit(replies == gos.size() ? 0 : 24);
}

TEST(FuzzRegressions, TheRealDecisionAnswersHostileHeadersWithoutCrashingOrUndefinedBehaviour) {
    const std::vector<HostileGo> gos = hostileGos();
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    // The child's standard error: its decision log, and in sanitizer builds
    // the reports of any undefined behaviour the sanitizer let pass.
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(progress[0]);
        dup2(fileno(errors), STDERR_FILENO);
        decideHostileGosInChild(gos, progress[1]);
    }
    close(progress[1]);
    std::size_t answered = 0;
    char ticks[64];
    for (ssize_t n; (n = read(progress[0], ticks, sizeof ticks)) > 0;) answered += static_cast<std::size_t>(n);
    close(progress[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    const std::string stoppedAt = answered < gos.size() ? gos[answered].name : "after the last GO";
    ASSERT_FALSE(WIFSIGNALED(status)) << "the player died of signal " << WTERMSIG(status) << " deciding on "
                                      << stoppedAt;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "stopped at " << stoppedAt;
    EXPECT_EQ(answered, gos.size());

    std::rewind(errors);
    std::string log;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, errors)) > 0;) log.append(chunk, n);
    std::fclose(errors);
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

}  // namespace
}  // namespace Pebblon
