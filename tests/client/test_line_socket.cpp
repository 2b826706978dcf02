// The socket's line reading, over a socket pair: lines cut anywhere by the
// transport, several lines in one read, the end of the stream and the bound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "client/json/line_socket.h"

namespace Pebblon {
namespace {

struct Pair {
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~Pair() {
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void write(const std::string& text) { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
    void closePeer() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(LineSocket, ReadsLinesHoweverTheyAreCutAndStopsAtTheEnd) {
    Pair pair;
    LineSocket socket(pair.fds[0], 16);
    std::string line;
    pair.write("{\"a\":");
    pair.write("1}\n{}\n\nlast");
    ASSERT_EQ(socket.readLine(&line), LineSocket::Read::Line);
    EXPECT_EQ(line, "{\"a\":1}");
    ASSERT_EQ(socket.readLine(&line), LineSocket::Read::Line);
    EXPECT_EQ(line, "{}");
    ASSERT_EQ(socket.readLine(&line), LineSocket::Read::Line);
    EXPECT_EQ(line, "");
    pair.closePeer();
    // A last line without its end is not a message.
    EXPECT_EQ(socket.readLine(&line), LineSocket::Read::Closed);
    EXPECT_EQ(socket.readLine(&line), LineSocket::Read::Closed);
}

TEST(LineSocket, RefusesALineLongerThanTheBoundWithOrWithoutItsEnd) {
    for (const std::string tail : {"\n", ""}) {
        Pair pair;
        LineSocket socket(pair.fds[0], 16);
        std::string line;
        pair.write(std::string(16, 'x') + "\n" + std::string(17, 'y') + tail);
        ASSERT_EQ(socket.readLine(&line), LineSocket::Read::Line);  // exactly at the bound
        EXPECT_EQ(line.size(), 16u);
        EXPECT_EQ(socket.readLine(&line), LineSocket::Read::TooLong) << "tail '" << tail << "'";
    }
}

TEST(LineSocket, WritesEachMessageAsOneLine) {
    Pair pair;
    LineSocket socket(pair.fds[0]);
    ASSERT_TRUE(socket.writeLine("{\"cmd\":\"dc_ok\"}"));
    char got[64] = {};
    ASSERT_EQ(::read(pair.fds[1], got, sizeof got - 1), 16);
    EXPECT_STREQ(got, "{\"cmd\":\"dc_ok\"}\n");
    pair.closePeer();
    EXPECT_FALSE(socket.writeLine("{}"));
    EXPECT_NE(socket.error().find("cannot send"), std::string::npos);
}

}  // namespace
}  // namespace Pebblon
