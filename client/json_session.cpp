/*
 * Plays one game as a fixed sequence: greeting, set-up, new game, then updates until `game_over`.
 * Each message passes through next(), which notes when it was read, and run() checks its command
 * before acting on it. An update that gives us the turn goes to the engine, and its shot is sent
 * back before anything is logged. Trouble at any step is thrown, and playJsonSession turns a
 * ProtocolError or a JSON exception into a logged reason and the result 1.
 */
#include "client/json_session.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "client/json_replies.h"
#include "client/json_state.h"

namespace Pebblon {

namespace {

using Clock = std::chrono::steady_clock;
// Enough for the whole line: the fixed text takes 41 characters and two 32-bit ints at most 22,
// which leaves 32 of the 95 usable ones for the time.
constexpr std::size_t MOVE_LOG_BYTES = 96;

class Session {
public:
    Session(LineSocket& server, Engine& engine, const SessionOptions& options, std::ostream& log)
        : server_(server), engine_(engine), options_(options), log_(log) {}

    // Throws ProtocolError on anything the game cannot go on from.
    void run();

private:
    // The next message (`awaited` names it in errors); lastRead_ is when its
    // line was read.
    Json next(const char* awaited);
    void send(const std::string& message);
    void expectCommand(const Json& message, const char* cmd);
    void onUpdate(const Json& message, Clock::time_point read);

    LineSocket& server_;
    Engine& engine_;
    const SessionOptions& options_;
    std::ostream& log_;
    // Filled when `is_ready` is read; onUpdate needs its team and maxEnd, so no update may be
    // handled before that.
    ServerGameSetup setup_;
    Clock::time_point lastRead_;
};

Json Session::next(const char* awaited) {
    std::string line;
    switch (server_.readLine(&line)) {
        case LineSocket::Read::Line: break;
        case LineSocket::Read::Closed:
            throw ProtocolError(std::string("the server closed the connection while ") + awaited + " was due");
        case LineSocket::Read::TooLong:
            throw ProtocolError("the server sent a line longer than " + std::to_string(server_.maxLineBytes()) +
                                " bytes");
        case LineSocket::Read::Failed: throw ProtocolError(server_.error());
    }
    // Taken before parsing, so the logged time of a move includes reading the JSON.
    lastRead_ = Clock::now();
    return parseMessage(line);
}

void Session::send(const std::string& message) {
    if (!server_.writeLine(message)) throw ProtocolError(server_.error());
}

void Session::expectCommand(const Json& message, const char* cmd) {
    const std::string got = text(message, "cmd", "");
    if (got != cmd) throw ProtocolError("the server sent \"" + got + "\" where \"" + cmd + "\" was due");
}

void Session::run() {
    const Json dc = next("dc");
    expectCommand(dc, "dc");
    checkGreeting(dc);
    send(dcOkMessage(options_.name));

    const Json isReady = next("is_ready");
    expectCommand(isReady, "is_ready");
    setup_ = readGameSetup(isReady, options_.forcedModel);
    // Runs to its end before `ready_ok` goes out, so the server does not hear that we are ready
    // while the engine is still preparing.
    engine_.prepare(engineGame(setup_));
    send(readyOkMessage());

    const Json newGame = next("new_game");
    expectCommand(newGame, "new_game");
    engine_.newGame();

    // A finished state does not end this loop: the session reads on until `game_over`, and a
    // connection closed before that is an error.
    for (;;) {
        const Json message = next("update or game_over");
        const std::string cmd = text(message, "cmd", "");
        if (cmd == "game_over") return;
        if (cmd != "update") throw ProtocolError("the server sent \"" + cmd + "\" during the game");
        onUpdate(message, lastRead_);
    }
}

void Session::onUpdate(const Json& message, Clock::time_point read) {
    const ServerUpdate update = readUpdate(message);
    const ServerState& s = update.state;
    // Tested ahead of the turn, so that no decision is asked for on a game that is over.
    if (s.finished) {
        log_ << "game result: " << member(member(message, "state", ""), "game_result", "update.state").dump() << '\n';
        return;
    }
    if (update.nextTeam != setup_.team) return;
    // The board plays for the colour whose shot it is: a turn that the
    // state gives to the other team would be played with their stones.
    if (teamToThrow(s.shot, s.hammer) != setup_.team)
        throw ProtocolError("the update gives us shot " + std::to_string(s.shot) + " of an end whose hammer is " +
                            TEAM_NAMES[s.hammer] + ", a shot of the other team");

    const fMoveXY<double> shot = engine_.decide(decisionInputOf(s, setup_.team, setup_.maxEnd)).decode();
    send(moveMessage(shot));
    // Measured once the write has returned, so it covers parsing, the decision and the sending,
    // but not afterMove().
    const std::chrono::duration<double, std::milli> took = Clock::now() - read;
    char line[MOVE_LOG_BYTES];
    std::snprintf(line, sizeof line, "move end %d shot %d: %.3f ms from update to move\n", s.end, s.shot, took.count());
    log_ << line;
    engine_.afterMove();
}

}  // namespace

// Exceptions of other types are not caught here and reach the caller.
int playJsonSession(LineSocket& server, Engine& engine, const SessionOptions& options, std::ostream& log) {
    Session session(server, engine, options, log);
    try {
        session.run();
    } catch (const ProtocolError& e) {
        log << "pebblon: " << e.what() << '\n';
        return 1;
    } catch (const Json::exception& e) {
        // The fields are checked before use; should one slip through, it
        // still ends the game with a reason rather than a crash.
        log << "pebblon: a message this player cannot read: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace Pebblon
