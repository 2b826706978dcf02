// The compliance check: a program that speaks the protocol passes every
// step; one that does not fails at the step that shows it, with exit status 1.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "referee/protocol/text/check.h"

namespace Pebblon::Referee {
namespace {

// Runs the whole check once for each command and compares the first failing step with the one
// expected. The number after the pid file picks the GO at which crash, quit and concede act, so
// those cases depend on the order in which the check asks for shots: quit on the second GO shows
// at shot 15.
TEST(RefereeCheck, EachBrokenPlayerFailsAtItsStep) {
    const std::string fake = std::string(REFEREE_FAKE_PLAYER) + " ";
    const std::string pids = " /dev/null";
    struct Case {
        std::string command;
        const char* firstFailure;  // nullptr: every step passes
    } cases[] = {
        {fake + "normal" + pids, nullptr},
        {fake + "unterminated" + pids, nullptr},
        {"builtin:greedy", "start"},
        {"./no-such-engine", "READYOK"},
        {std::string(REFEREE_FAKES_DIR) + "/never_ready.sh /dev/null", "READYOK"},
        {fake + "chatty" + pids, "NEWGAME draws no reply"},
        {fake + "crash" + pids + " 1", "a shot at shot 0"},
        {fake + "silent" + pids, "a shot at shot 0"},
        {fake + "late" + pids + " 800", "a shot at shot 0"},
        {fake + "garbage" + pids, "a shot at shot 0"},
        {fake + "badspin" + pids, "a shot at shot 0"},
        {fake + "quit" + pids + " 2", "a shot at shot 15"},
        {fake + "concede" + pids + " 3", "several messages in one read"},
        {fake + "caseful" + pids, "lower-case commands"},
        {fake + "linger" + pids, "exits within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CheckSettings settings;
        settings.command = c.command;
        settings.readyTimeoutMs = 500;
        // The late player answers after 800 ms, beyond the 400 ms clock and 300 ms grace together;
        // raising either may let that case pass.
        settings.clockMs = 400;
        settings.graceMs = 300;
        std::ostringstream out;
        const int status = runCheck(settings, out);
        const std::string text = out.str();
        EXPECT_EQ(status, c.firstFailure ? 1 : 0) << text;
        // The trailing space matters: the closing "check FAILED" line does not match it.
        const size_t fail = text.find("FAIL ");
        if (!c.firstFailure) {
            EXPECT_EQ(fail, std::string::npos) << text;
            EXPECT_NE(text.find("check passed"), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(fail, std::string::npos) << text;
        // Skips the five characters of "FAIL " and compares only as much as the table gives, so
        // "exits within" matches whatever follows it.
        EXPECT_EQ(text.compare(fail + 5, std::strlen(c.firstFailure), c.firstFailure), 0) << text;
        EXPECT_NE(text.find("check FAILED"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace Pebblon::Referee
