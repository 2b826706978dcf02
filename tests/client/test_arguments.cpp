// Word extraction from a message, and the "-g" game limit of the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/game_limit.h"
#include "client/text/get_argument.h"

namespace Pebblon {
namespace {

TEST(GetArgument, WordsAreSeparatedBySpacesOnly) {
    struct Case {
        const char* message;
        int index;
        bool found;
        const char* word;
    };
    const Case cases[] = {
        {"GO 120000 90000", 0, true, "GO"},
        {"GO 120000 90000", 1, true, "120000"},
        {"GO 120000 90000", 2, true, "90000"},
        {"GO 120000 90000", 3, false, ""},
        {"\r\n  SETSTATE   3  1 10", 0, true, "SETSTATE"},
        {"\r\n  SETSTATE   3  1 10", 2, true, "1"},
        {"SCORE 2\r\n", 1, true, "2\r\n"},  // a trailing line end stays in the word
        {"A\tB C", 1, true, "C"},           // a tab does not separate
        {"A\tB C", 0, true, "A\tB"},
        {"GO ", 1, false, ""},
        {"", 0, false, ""},
        {"   ", 0, false, ""},
        {"X 1234567890123456789012345678901", 1, true, "1234567890123456789012345678901"},  // 31
        {"X 12345678901234567890123456789012", 1, false, ""},                               // 32
        {"X 12345678901234567890123456789012 5", 2, true, "5"},
    };
    for (const Case& c : cases) {
        char dest[ARGUMENT_CAPACITY];
        std::memset(dest, '#', sizeof dest);
        EXPECT_EQ(GetArgument(dest, sizeof dest, c.message, c.index), c.found) << c.message << " #" << c.index;
        EXPECT_STREQ(dest, c.word) << c.message << " #" << c.index;
    }
}

TEST(GetArgument, NeverWritesPastTheGivenCapacity) {
    char dest[8];
    std::memset(dest, '#', sizeof dest);
    EXPECT_FALSE(GetArgument(dest, 4, "GO 1234", 1));
    EXPECT_EQ(dest[0], '\0');
    EXPECT_EQ(std::string(dest + 1, 7), std::string(7, '#'));
    EXPECT_TRUE(GetArgument(dest, 4, "GO 123", 1));
    EXPECT_STREQ(dest, "123");
    EXPECT_EQ(dest[4], '#');
    EXPECT_FALSE(GetArgument(dest, 0, "GO 1", 1));
    EXPECT_FALSE(GetArgument(dest, sizeof dest, "GO 1", -1));
}

TEST(GameLimit, ScanOfTheCommandLine) {
    struct Case {
        std::vector<const char*> args;  // after the program name
        int limit;
    };
    const Case cases[] = {
        {{}, 100},
        {{"-g", "3"}, 3},
        {{"x-gy", "2"}, 2},           // "-g" anywhere in the argument
        {{"-g"}, 100},                // no value: the default stays
        {{"-g", "3", "-g"}, 3},       // a value-less last "-g" keeps the limit so far
        {{"-g", "5", "-g", "7"}, 7},  // the last one wins
        {{"-g", "-g", "4"}, 4},       // the value argument is examined too
        {{"-g", "many"}, 0},
        {{"--games", "9"}, 9},
        {{"-G", "9"}, 100},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"pebblon"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(scanGameLimit(static_cast<int>(argv.size()), argv.data()), c.limit) << argv.size();
    }
    // The program's own path is not an option.
    const char* path[] = {"/opt/build-g/pebblon", "12"};
    EXPECT_EQ(scanGameLimit(2, path), 100);
}

}  // namespace
}  // namespace Pebblon
