// The command-loop fuzz target's checks in the ordinary test suite: every
// seed conversation of fuzz/corpus and every input the fuzzer ever broke the
// loop with, replayed through the same driver (fuzz/loop_driver.h), and the
// record rules themselves shown to reject broken records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/conversation_blocks.h"
#include "fuzz/loop_driver.h"
#include "fuzz/record_checks.h"

namespace Pebblon {
namespace {

using Fuzzing::ConversationDriver;
using Fuzzing::splitIntoReads;

// The game limit the fuzz target runs with.
constexpr int FUZZ_GAME_LIMIT = 5;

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
        {"both sides scored in an end", [](ClientField& f) {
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

}  // namespace
}  // namespace Pebblon
