// The referee's fuzz targets in the ordinary test suite: every input of their
// corpora (the seeds and whatever the fuzzer ever broke a reader with) goes
// through the same rules (fuzz/reply_reader_rules.h,
// fuzz/record_reader_rules.h, fuzz/json_message_reader_rules.h), and the rules themselves are shown to catch
// what they are there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/json_message_reader_rules.h"
#include "fuzz/record_reader_rules.h"
#include "fuzz/reply_reader_rules.h"

namespace Pebblon {
namespace {

namespace fs = std::filesystem;

// Climbs three levels from this source file, past referee_fuzz and tests, to the root, so
// "fuzz_reply_reader" gives fuzz/corpus-fuzz_reply_reader. Moving this file to another depth
// breaks the path, and a relative __FILE__ resolves against the working directory.
fs::path corpus(const std::string& target) {
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / ("corpus-" + target);
}

// Directory iteration has no specified order; sorting makes failures come in the same order on
// every run. A missing folder throws here instead of giving an empty list.
std::vector<fs::path> inputsOf(const fs::path& folder) {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Binary mode keeps line endings and other raw bytes as stored. A file that cannot be opened reads
// as an empty string, not as an error.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RefereeFuzzCorpora, EveryReplyInputKeepsTheReaderSound) {
    const auto inputs = inputsOf(corpus("fuzz_reply_reader"));
    // Without this floor an emptied corpus would pass, since the loop would check nothing.
    ASSERT_GE(inputs.size(), 6u);
    for (const fs::path& input : inputs) {
        const std::string bytes = contents(input);
        EXPECT_EQ(Fuzzing::replyReaderFault(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr)
            << input.filename();
    }
}

TEST(RefereeFuzzCorpora, EveryRecordsInputKeepsTheReadersAndTheReplaySound) {
    const auto inputs = inputsOf(corpus("fuzz_record_reader"));
    ASSERT_GE(inputs.size(), 5u);
    for (const fs::path& input : inputs)
        EXPECT_EQ(Fuzzing::recordReaderFault(contents(input)), nullptr) << input.filename();
}

TEST(RefereeFuzzCorpora, EveryJsonEngineLineKeepsTheReadersSound) {
    const auto inputs = inputsOf(corpus("fuzz_json_message_reader"));
    ASSERT_GE(inputs.size(), 5u);
    for (const fs::path& input : inputs)
        EXPECT_EQ(Fuzzing::jsonMessageReaderFault(contents(input)), nullptr) << input.filename();
}

TEST(RefereeFuzzCorpora, TheRulesCatchWhatTheyAreFor) {
    Referee::RecordDigest digest;
    digest.scoreA = 0.25;
    EXPECT_NE(Fuzzing::digestFault(digest), nullptr);
    // Replaces the score rejected above, so the next fault cannot be owed to 0.25 and must come
    // from elsewhere, here the NaN reply time.
    digest.scoreA = 1.0;
    digest.replyTimes = {{0, std::nan("")}};
    EXPECT_NE(Fuzzing::digestFault(digest), nullptr);

    Referee::ScanResult shot;
    shot.state = Referee::ScanState::Complete;
    // Spin 2 must be refused; the same shot with spin 1 passes below, so the spin alone decides.
    shot.shot = {1.0, -30.0, 2};
    EXPECT_NE(Fuzzing::completeReplyFault(shot, Referee::ReplyKind::BestShot), nullptr);
    shot.shot.spin = 1;
    EXPECT_EQ(Fuzzing::completeReplyFault(shot, Referee::ReplyKind::BestShot), nullptr);
}

}  // namespace
}  // namespace Pebblon
