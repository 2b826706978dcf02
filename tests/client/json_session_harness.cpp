/*
 * Runs the client's session code against a scripted server and returns its status and log; greet
 * plays the handshake for a script.
 */
#include "tests/client/json_session_harness.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Pebblon::Testing {

SessionRun playAgainst(const std::function<void(ServerEnd&)>& script, Engine& engine, std::size_t maxLineBytes,
                       const std::string& host, const SessionOptions& options) {
    FakeJsonServer server(script);
    SessionRun run;
    LineSocket socket = LineSocket::connectTo(host, server.port(), maxLineBytes);
    EXPECT_TRUE(socket.isOpen()) << socket.error();
    std::ostringstream log;
    run.status = playJsonSession(socket, engine, options, log);
    run.log = log.str();
    return run;
}

// Each readLine waits for the client's answer and drops it, so the next message follows only once
// the client has answered or gone.
void greet(ServerEnd& s, const Json& isReady) {
    s.sendLine(dcMessage());
    s.readLine();
    s.sendLine(isReady);
    s.readLine();
    s.sendLine({{"cmd", "new_game"}, {"name", {{"team0", "Tester"}, {"team1", "Other"}}}});
}

}  // namespace Pebblon::Testing
