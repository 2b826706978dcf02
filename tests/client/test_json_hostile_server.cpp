// What a server may send that the session must survive: the real servers'
// last update, a game that ends without a result, a result nested far
// deeper than any message needs, strings built to fill or forge the log, and
// an engine that runs out of memory. Every case ends with an exit status and
// a log that stays short, printable and free of forged timing lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <regex>
#include <sstream>
#include <string>

#include "tests/client/json_session_harness.h"

namespace Pebblon {
namespace {

using Testing::greet;
using Testing::isReadyMessage;
using Testing::playAgainst;
using Testing::RecordingEngine;
using Testing::ServerEnd;
using Testing::SessionRun;
using Testing::updateMessage;

// The real servers' last update of a four-end game won by team0 on score:
// one past the last end, no hammer, no next team, an empty sheet.
Json lastUpdateOfFourEnds() {
    Json update = updateMessage(4, 0, "team0", std::nullopt, 2.394, 50.551);
    update["state"]["hammer"] = nullptr;
    update["state"]["scores"] = {{"team0", {2, 0, 3, 0}}, {"team1", {0, 1, 0, 0}}};
    update["state"]["game_result"] = {{"reason", "score"}, {"winner", "team0"}};
    return update;
}

// A string that would clear the terminal, retitle it, forge a timing line
// of the kind scripts/connection_cost.py reads, and fill the log with 8 MB.
std::string forgery() {
    return "\x1b]0;owned\x07\x1b[2J\nmove end 0 shot 0: 1.000 ms from update to move\n" + std::string(8 << 20, 'A');
}

Json isReadyWith(const std::function<void(Json&)>& change) {
    Json message = isReadyMessage("team0", 4);
    change(message);
    return message;
}

class OutOfMemoryEngine : public RecordingEngine {
public:
    MoveXY decide(const Brumo::DecisionInput&) override { throw std::bad_alloc(); }
};

// The lines of the log that scripts/connection_cost.py would take for the
// time of a move.
int timingLines(const std::string& log) {
    static const std::regex MOVE_LINE(R"(^move end (\d+) shot (\d+): ([0-9.]+) ms from update to move$)");
    std::istringstream lines(log);
    int found = 0;
    for (std::string line; std::getline(lines, line);) found += std::regex_match(line, MOVE_LINE);
    return found;
}

TEST(JsonHostileServer, EveryMessageEndsTheSessionWithTheRightStatusAndABoundedPrintableLog) {
    const auto handshakeThen = [](const Json& isReady, const std::function<void(ServerEnd&)>& rest) {
        return [isReady, rest](ServerEnd& s) {
            greet(s, isReady);
            rest(s);
        };
    };
    const auto finishWith = [](const std::string& lastUpdate) {
        return [lastUpdate](ServerEnd& s) {
            greet(s, isReadyMessage("team0", 4));
            s.send(lastUpdate + "\n");
            s.sendLine({{"cmd", "game_over"}});
            s.readLine();
        };
    };
    // With a hammer, so that nothing but the result can stop the reader.
    Json deepWithHammer = lastUpdateOfFourEnds();
    deepWithHammer["state"]["hammer"] = "team0";
    std::string deepResult = deepWithHammer.dump();
    const std::string result = R"({"reason":"score","winner":"team0"})";
    deepResult.replace(deepResult.find(result), result.size(), std::string(50000, '[') + std::string(50000, ']'));
    Json forgedWinner = lastUpdateOfFourEnds();
    forgedWinner["state"]["game_result"]["winner"] = forgery();

    struct Case {
        const char* what;
        std::function<void(ServerEnd&)> script;
        int status;
        const char* reason;  // part of the log
        bool outOfMemory = false;
    } cases[] = {
        {"the real servers' last update", finishWith(lastUpdateOfFourEnds().dump()), 0,
         "game result: team0 wins, reason \"score\""},
        {"game over without a result",
         handshakeThen(isReadyMessage("team0", 4),
                       [](ServerEnd& s) {
                           s.sendLine(updateMessage(0, 0, "team0", "team1", 219.0, 219.0));
                           s.sendLine({{"cmd", "game_over"}});
                       }),
         1, "pebblon: game over without a result"},
        {"a result nested 50,000 deep", finishWith(deepResult), 1, "nested deeper than"},
        {"a forged command",
         [](ServerEnd& s) {
             s.sendLine({{"cmd", forgery()}});
         },
         1, "where \"dc\" was due"},
        {"a forged team",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["team"] = forgery(); }));
         },
         1, "must be \"team0\" or \"team1\""},
        {"a forged rule",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["rule"] = forgery(); }));
         },
         1, "unknown rule"},
        {"a forged simulator",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["simulator"]["type"] = forgery(); }));
         },
         1, "unknown simulator"},
        {"a forged thrower",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["players"]["team1"][2]["type"] = forgery(); }));
         },
         1, "is not a kind of thrower"},
        {"a forged winner", finishWith(forgedWinner.dump()), 1, "must be \"team0\" or \"team1\""},
        {"an engine out of memory",
         handshakeThen(isReadyMessage("team0", 4),
                       [](ServerEnd& s) {
                           s.sendLine(updateMessage(0, 0, "team1", "team0", 219.0, 219.0));
                           s.readLine();
                       }),
         1, "pebblon: the game stopped: std::bad_alloc", true},
    };
    constexpr std::size_t LOG_BOUND_BYTES = 1024;
    for (const Case& c : cases) {
        RecordingEngine recording;
        OutOfMemoryEngine outOfMemory;
        Engine& engine = c.outOfMemory ? static_cast<Engine&>(outOfMemory) : recording;
        const SessionRun run = playAgainst(c.script, engine);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.log.substr(0, LOG_BOUND_BYTES);
        EXPECT_NE(run.log.find(c.reason), std::string::npos) << c.what << ": " << run.log.substr(0, LOG_BOUND_BYTES);
        EXPECT_LT(run.log.size(), LOG_BOUND_BYTES) << c.what;
        const auto control = std::find_if(run.log.begin(), run.log.end(), [](char byte) {
            return byte != '\n' && (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f);
        });
        EXPECT_EQ(control, run.log.end())
            << c.what << ": byte " << int{static_cast<unsigned char>(*control)} << " in the log";
        EXPECT_EQ(timingLines(run.log), 0) << c.what << ": " << run.log.substr(0, LOG_BOUND_BYTES);
    }
}

// A server that stays connected and says nothing: each wait ends with a
// message naming what was due, at the limit the protocol allows there (the
// limits cut short so the test takes a second).
TEST(JsonHostileServer, ASilentServerIsGivenUpAtTheLimitOfWhatWasDue) {
    using std::chrono::milliseconds;
    SessionOptions options = Testing::testerOptions();
    options.limits.greeting = milliseconds(300);
    options.limits.handshake = milliseconds(200);
    options.limits.gameMargin = milliseconds(100);
    // If the client never gives up, the server does, and the test fails on
    // the reason instead of hanging.
    constexpr milliseconds GIVE_UP{20000};
    struct Case {
        const char* what;
        std::function<void(ServerEnd&)> before;
        const char* reason;
    } cases[] = {
        {"no greeting", [](ServerEnd&) {}, "the server sent nothing for 300 ms while dc was due"},
        {"silent after dc_ok",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
         },
         "the server sent nothing for 200 ms while is_ready was due"},
        {"silent after ready_ok",
         [](ServerEnd& s) {
             s.sendLine(Testing::dcMessage());
             s.readLine();
             s.sendLine(isReadyMessage("team0"));
             s.readLine();
         },
         "the server sent nothing for 200 ms while new_game was due"},
        // Both clocks (0.25 s and 0.125 s) and the margin.
        {"silent in the other team's turn",
         [](ServerEnd& s) {
             greet(s);
             s.sendLine(updateMessage(0, 0, "team0", "team1", 0.25, 0.125));
         },
         "the server sent nothing for 475 ms while update or game_over was due"},
        {"silent after our move",
         [](ServerEnd& s) {
             greet(s);
             s.sendLine(updateMessage(0, 0, "team1", "team0", 0.25, 0.125));
             s.readLine();
         },
         "the server sent nothing for 475 ms while update or game_over was due"},
    };
    for (const Case& c : cases) {
        RecordingEngine engine;
        bool clientLeft = false;
        const SessionRun run = playAgainst(
            [&](ServerEnd& s) {
                c.before(s);
                clientLeft = s.waitForClose(GIVE_UP);
            },
            engine, MAX_LINE_BYTES, "127.0.0.1", options);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_TRUE(clientLeft) << c.what;
        EXPECT_NE(run.log.find(c.reason), std::string::npos) << c.what << ": " << run.log;
    }
}

}  // namespace
}  // namespace Pebblon
