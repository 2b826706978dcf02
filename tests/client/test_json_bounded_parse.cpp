// The server's lines are read at a bounded cost: only the fields the client
// reads are built, nesting is bounded while scanning, and so is the number
// of values kept.
#include <gtest/gtest.h>

#include <string>

#include "client/json/json_bounded_parse.h"
#include "client/json/json_state.h"
#include "tests/client/fake_json_server.h"

namespace Pebblon {
namespace {

using Testing::updateMessage;

// An update whose `last_move` carries a trajectory of `frames` frames, each
// moving every stone: the shape of a server set to send trajectories.
std::string updateWithTrajectory(int frames) {
    // Shot 3 with team0 to throw, and one team1 stone at y 38.0: the values the test below reads
    // back, to show that dropping the trajectory leaves the fields around it intact.
    Json update = updateMessage(0, 3, "team1", "team0", 200.0, 201.0);
    update["state"]["stones"]["team1"][0] = {{"position", {{"x", 0.1}, {"y", 38.0}}}, {"angle", 0.0}};
    const std::string before = update.dump();
    std::string frame = R"({"team0":[)";
    // The comma goes before each stone but the first, so the frame stays valid JSON; the frames
    // are joined the same way below.
    for (int i = 0; i < 8; ++i) frame += std::string(i ? "," : "") + R"({"position":{"x":0.123456,"y":12.345678}})";
    frame += "]}";
    std::string trajectory = R"({"actual_move":{"type":"shot","rotation":"ccw","velocity":{"x":0.1,"y":2.4}},)"
                             R"("free_guard_zone_foul":false,"trajectory":{"seconds_per_frame":0.001,"frames":[)";
    for (int f = 0; f < frames; ++f) trajectory += (f ? "," : "") + frame;
    trajectory += "]}}";
    std::string line = before;
    const std::string unused = R"("last_move":null)";
    // Relies on dump() writing no spaces and on the update holding a null last_move. If the text
    // were not found, replace would throw std::out_of_range rather than return a line without the
    // trajectory.
    line.replace(line.find(unused), unused.size(), R"("last_move":)" + trajectory);
    return line;
}

TEST(JsonBoundedParse, WhatTheClientNeverReadsIsNotBuilt) {
    // About 31 MB, as large as a line may be.
    const std::string line = updateWithTrajectory(90000);
    // A frame is 347 bytes and its comma one more, so 90000 frames come to about 31.3 million
    // bytes. The check keeps the test from passing on a line that has become small.
    ASSERT_GT(line.size(), 31000000u);
    const Json message = parseMessage(line);
    EXPECT_FALSE(message.contains("last_move"));
    EXPECT_FALSE(message["state"].contains("extra_end_score"));
    const ServerUpdate update = readUpdate(message);
    EXPECT_EQ(update.state.shot, 3);
    EXPECT_EQ(update.nextTeam, 0);
    // Stops here if the stone is absent, since the next line dereferences the optional.
    ASSERT_TRUE(update.state.stones[1][0].has_value());
    EXPECT_DOUBLE_EQ(update.state.stones[1][0]->y, 38.0);
    EXPECT_DOUBLE_EQ(update.state.thinkingTimeRemainingS[1], 201.0);
}

TEST(JsonBoundedParse, NestingAndSizeAreBoundedWhetherTheFieldIsReadOrNot) {
    // The message object is itself one level: 31 arrays inside it reach the limit of 32 exactly,
    // and 32 arrays go one past it.
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::string scores = "[0";
    // With the leading 0 this makes MAX_KEPT_VALUES + 1 numbers, too many even before the array
    // and the object around them are counted.
    for (std::size_t i = 0; i < MAX_KEPT_VALUES; ++i) scores += ",0";
    scores += "]";
    struct Case {
        const char* what;
        std::string line;
        const char* fault;  // nullptr: accepted
    } cases[] = {
        {"an unread field at the deepest level", R"({"cmd":"dc","junk":)" + nested(MAX_MESSAGE_DEPTH - 1) + "}",
         nullptr},
        {"an unread field one level deeper", R"({"cmd":"dc","junk":)" + nested(MAX_MESSAGE_DEPTH) + "}",
         "nested deeper than 32 levels"},
        {"a read field 50,000 levels deep", R"({"cmd":"update","game_result":)" + nested(50000) + "}",
         "nested deeper than 32 levels"},
        {"brackets in a string", R"({"cmd":")" + std::string(50000, '[') + R"("})", nullptr},
        {"too many values in a read field", R"({"cmd":"update","scores":)" + scores + "}", "more than 4096 values"},
        {"as many values in an unread field", R"({"cmd":"update","junk":)" + scores + "}", nullptr},
        {"not JSON", R"({"cmd":)", "not JSON"},
        {"not an object", "[1]", "not an object"},
    };
    for (const Case& c : cases) {
        try {
            const Json message = parseMessage(c.line);
            // Reached only when parsing succeeded, so a case that names a fault fails here.
            EXPECT_EQ(c.fault, nullptr) << c.what << ": accepted";
            EXPECT_FALSE(message.contains("junk")) << c.what;
        } catch (const ProtocolError& e) {
            // Must be an ASSERT: find below cannot take a null fault. It also ends the test,
            // leaving the later cases unrun.
            ASSERT_NE(c.fault, nullptr) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace Pebblon
