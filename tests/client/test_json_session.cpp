// Whole conversations with a fake JSON server over a loopback TCP socket:
// a short game played to the end, and every way the connection can fail.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/json/json_session.h"
#include "client/json/line_socket.h"
#include "client/player_context.h"
#include "tests/client/fake_json_server.h"
#include "tests/client/json_session_harness.h"

namespace Pebblon {
namespace {

using Testing::dcMessage;
using Testing::FakeJsonServer;
using Testing::greet;
using Testing::isReadyMessage;
using Testing::playAgainst;
using Testing::RecordingEngine;
using Testing::ServerEnd;
using Testing::SessionRun;
using Testing::updateMessage;

// The lambda plays the server's side and the player runs against it until the connection ends. The
// script notes what it read in variables captured by reference, and the checks run only after
// playAgainst has returned. Ten lines are due from the player: dc_ok, ready_ok and eight moves.
TEST(JsonSession, PlaysAOneEndGameAndLeavesAfterGameOver) {
    std::vector<std::string> heard;  // every line the server read, in order
    std::vector<int> shotsAnswered;
    bool silentAfterGameOver = false;
    RecordingEngine engine;
    const SessionRun run = playAgainst(
        [&](ServerEnd& s) {
            s.sendLine(dcMessage());
            // A connection closed too early yields "" here, which fails later as unparsable JSON
            // instead of dereferencing an empty optional.
            heard.push_back(s.readLine().value_or(""));
            s.sendLine(isReadyMessage("team0"));
            heard.push_back(s.readLine().value_or(""));
            s.sendLine({{"cmd", "new_game"}, {"name", {{"team0", "Tester"}, {"team1", "Other"}}}});
            // team1 holds the hammer: team0 throws the even shots.
            for (int shot = 0; shot < 16; ++shot) {
                const bool ours = shot % 2 == 0;
                // The clock falls by one second a shot so that each update can be told apart: shot
                // 6 carries 219 - 6 = 213 s, the 213000 ms expected of the engine below.
                s.sendLine(updateMessage(0, shot, "team1", ours ? "team0" : "team1", 219.0 - shot, 219.0));
                // Nothing is read on the other team's shots. A move sent there by mistake would be
                // taken for the answer to a later shot, and the surplus line would then turn up
                // after game_over.
                if (!ours) continue;
                heard.push_back(s.readLine().value_or(""));
                shotsAnswered.push_back(shot);
            }
            // The closing update names no next team, so the player must send nothing between it
            // and game_over.
            s.sendLine(updateMessage(1, 0, "team0", std::nullopt, 200.0, 200.0));
            s.sendLine({{"cmd", "game_over"}});
            // An empty result means the player closed without another word; a leftover line makes
            // this false.
            silentAfterGameOver = !s.readLine().has_value();
        },
        engine, MAX_LINE_BYTES, "localhost");

    EXPECT_EQ(run.status, 0) << run.log;
    // An assertion rather than an expectation, because the lines are indexed from here on.
    ASSERT_EQ(heard.size(), 10u);
    EXPECT_EQ(Json::parse(heard[0]), (Json{{"cmd", "dc_ok"}, {"name", "Tester"}}));
    const Json order = Json::parse(heard[1]);
    EXPECT_EQ(order["cmd"], "ready_ok");
    const std::set<int> throwers(order["player_order"].begin(), order["player_order"].end());
    EXPECT_EQ(throwers, (std::set<int>{0, 1, 2, 3}));
    // Entries 0 and 1 are the handshake answers; the moves start at index 2.
    for (std::size_t k = 2; k < heard.size(); ++k) {
        const Json move = Json::parse(heard[k]);
        EXPECT_EQ(move["cmd"], "move");
        // One step of the shot space is about 1.5e-5 m/s on this sheet.
        EXPECT_NEAR(move["move"]["velocity"]["x"].get<double>(), 0.05, 2e-5);
        EXPECT_NEAR(move["move"]["velocity"]["y"].get<double>(), 2.4, 2e-5);
        EXPECT_EQ(move["move"]["rotation"], "ccw");
    }
    EXPECT_EQ(shotsAnswered, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_TRUE(silentAfterGameOver);

    ASSERT_EQ(engine.games.size(), 1u);
    EXPECT_EQ(engine.games[0].profile.rules.protectedStones, 5);
    EXPECT_EQ(engine.newGames, 1);
    EXPECT_EQ(engine.afterMoves, 8);
    ASSERT_EQ(engine.decided.size(), 8u);
    // The player decides only the even shots, so its fourth decision, index 3, is shot 6.
    EXPECT_EQ(engine.decided[3].shot, 6);
    EXPECT_EQ(engine.decided[3].timeLeftMs, 213000);
    EXPECT_EQ(engine.decided[3].hammer0, 0);
    // The time of every move, from the update read to the move written.
    std::size_t logged = 0;
    for (std::size_t at = run.log.find(" ms from update to move"); at != std::string::npos;
         at = run.log.find(" ms from update to move", at + 1))
        ++logged;
    EXPECT_EQ(logged, 8u);
}

// Each case is a server script and the words its failure must leave in the log. A case passes when
// the session ends with a nonzero status, gives that reason and has never asked the engine for a
// shot.
TEST(JsonSession, EveryFaultOfTheServerEndsTheSessionWithAReason) {
    // Starts from a valid is_ready and applies one change, so the altered field is the only thing
    // the player can object to.
    const auto isReadyWith = [](const std::function<void(Json&)>& change) {
        Json message = isReadyMessage("team0");
        change(message);
        return message;
    };
    // The returned script keeps copies of both arguments: it runs long after this call, when the
    // temporaries passed in are gone.
    const auto handshakeThen = [](const Json& isReady, const std::function<void(ServerEnd&)>& rest) {
        return [isReady, rest](ServerEnd& s) {
            s.sendLine(dcMessage());
            s.readLine();
            s.sendLine(isReady);
            s.readLine();
            rest(s);
        };
    };
    struct Case {
        const char* what;
        std::function<void(ServerEnd&)> script;
        const char* reason;  // part of the message in the log
    } cases[] = {
        {"closed mid-game",
         [](ServerEnd& s) {
             greet(s);
             // The next shot is team1's, so the player owes no move and is waiting for a message
             // when the script returns.
             s.sendLine(updateMessage(0, 0, "team0", "team1", 219.0, 219.0));
         },
         "the server closed the connection while update or game_over was due"},
        {"reset mid-game",
         [](ServerEnd& s) {
             greet(s);
             s.sendLine(updateMessage(0, 0, "team0", "team1", 219.0, 219.0));
             // Unlike the case before, the stream does not end in an orderly way, so the player
             // must report a failed connection and not a closed one.
             s.abortiveClose();
         },
         "the connection failed"},
        {"not JSON",
         [](ServerEnd& s) {
             s.sendLine(dcMessage());
             s.readLine();
             // Sent raw because sendLine takes a JSON value. The newline completes the line, so
             // the parser is what fails, not the line reading.
             s.send("{\"cmd\": \"is_ready\", \"team\": \n");
         },
         "not JSON"},
        {"protocol version 2", [](ServerEnd& s) { s.sendLine(dcMessage(2)); }, "protocol version 2.0"},
        {"unknown simulator",
         [&](ServerEnd& s) {
             s.sendLine(dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["simulator"]["type"] = "fcv2"; }));
         },
         "unknown simulator \"fcv2\""},
        {"unknown rule",
         [&](ServerEnd& s) {
             s.sendLine(dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["rule"] = "mixed_doubles"; }));
         },
         "unknown rule \"mixed_doubles\""},
        {"missing field",
         [&](ServerEnd& s) {
             s.sendLine(dcMessage());
             s.readLine();
             s.sendLine(isReadyWith([](Json& m) { m["game"]["setting"].erase("max_end"); }));
         },
         "missing field is_ready.game.setting.max_end"},
        {"short list of stones",
         handshakeThen(isReadyMessage("team0"),
                       [](ServerEnd& s) {
                           s.sendLine({{"cmd", "new_game"}, {"name", {{"team0", "a"}, {"team1", "b"}}}});
                           Json update = updateMessage(0, 0, "team1", "team0", 219.0, 219.0);
                           // Drops the last of eight entries, leaving seven. The update is for the
                           // player's own turn, so the list has to be checked before the engine is
                           // asked.
                           update["state"]["stones"]["team1"].erase(7);
                           s.sendLine(update);
                       }),
         "update.state.stones.team1 must list 8 stones"},
        {"our turn at the other team's shot",
         handshakeThen(isReadyMessage("team0"),
                       [](ServerEnd& s) {
                           s.sendLine({{"cmd", "new_game"}, {"name", {{"team0", "a"}, {"team1", "b"}}}});
                           // With the hammer at team1, team0 throws the even shots. Shot 1 is
                           // therefore team1's, yet the update names team0 as next.
                           s.sendLine(updateMessage(0, 1, "team1", "team0", 219.0, 219.0));
                       }),
         "a shot of the other team"},
        {"overlong line",
         [](ServerEnd& s) {
             s.sendLine(dcMessage());
             s.readLine();
             s.send(std::string(4096, ' ') + "\n");
         },
         "longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        RecordingEngine engine;
        // The bound of 1024 bytes holds for every case, not just the overlong line: a message that
        // grew past it would fail with that reason instead of its own. A new engine per case keeps
        // the decisions apart.
        const SessionRun run = playAgainst(c.script, engine, 1024);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.log.find(c.reason), std::string::npos) << c.what << ": " << run.log;
        EXPECT_TRUE(engine.decided.empty()) << c.what;
    }
}

TEST(JsonSession, AConnectionRefusedIsReportedAndNothingIsOpen) {
    // A port that was free a moment ago and has no listener now.
    std::string port;
    {
        // The server is a temporary, destroyed at the end of this statement; only the port text
        // outlives it.
        port = FakeJsonServer([](ServerEnd&) {}).port();
    }
    const LineSocket socket = LineSocket::connectTo("127.0.0.1", port);
    EXPECT_FALSE(socket.isOpen());
    EXPECT_NE(socket.error().find("cannot connect to 127.0.0.1 " + port), std::string::npos) << socket.error();
    // Names under .invalid are reserved and never resolve, so this fails at the lookup, before any
    // connection is tried.
    const LineSocket nowhere = LineSocket::connectTo("no-such-host.invalid", "1");
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_NE(nowhere.error().find("cannot resolve"), std::string::npos) << nowhere.error();
}

// Prepares one engine twice and reads the result through the context that owns it. The second call
// must replace both the rules and the motion model left by the first.
TEST(JsonSession, TheSearchEngineCarriesTheProfileIntoThePlayersContext) {
    std::unique_ptr<PlayerContext> context = PlayerContext::create(1, 1u);
    ASSERT_NE(context, nullptr);
    Engine& engine = context->engine();
    engine.prepare(engineGame(readGameSetup(isReadyMessage("team0", 10, true), std::nullopt)));
    EXPECT_EQ(context->search().rules.protectedStones, 5);
    EXPECT_EQ(context->search().model, MotionModel::Fcv1);
    // The changed flag takes the protected stones from 5 to 4, and the explicit model wins over
    // the one that the same kind of message gave above.
    engine.prepare(engineGame(readGameSetup(isReadyMessage("team0", 10, false), MotionModel::Classic)));
    EXPECT_EQ(context->search().rules.protectedStones, 4);
    EXPECT_EQ(context->search().model, MotionModel::Classic);
}

}  // namespace
}  // namespace Pebblon
