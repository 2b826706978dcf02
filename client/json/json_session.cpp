#include "client/json/json_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "client/json/json_bounded_parse.h"
#include "client/json/json_log_text.h"
#include "client/json/json_replies.h"
#include "client/json/json_state.h"

namespace Pebblon {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MOVE_LOG_BYTES = 96;

class Session {
public:
    Session(LineSocket& server, Engine& engine, const SessionOptions& options, std::ostream& log)
        : server_(server), engine_(engine), options_(options), log_(log) {}

    // Throws ProtocolError on anything the game cannot go on from.
    void run();

private:
    // The next message, due within `within` (`awaited` names it in
    // errors); lastRead_ is when its line was read.
    Json next(const char* awaited, std::chrono::milliseconds within);
    // How long the next message of the game may take after `state`.
    std::chrono::milliseconds gameWait(const ServerState& state) const;
    void send(const std::string& message);
    void expectCommand(const Json& message, const char* cmd);
    void onUpdate(const Json& message, Clock::time_point read);

    LineSocket& server_;
    Engine& engine_;
    const SessionOptions& options_;
    std::ostream& log_;
    ServerGameSetup setup_;
    Clock::time_point lastRead_;
    bool resultReceived_ = false;
    std::chrono::milliseconds wait_{};  // for the next message of the game
};

Json Session::next(const char* awaited, std::chrono::milliseconds within) {
    std::string line;
    switch (server_.readLine(&line, within)) {
        case LineSocket::Read::Line: break;
        case LineSocket::Read::TimedOut:
            throw ProtocolError("the server sent nothing for " + std::to_string(within.count()) + " ms while " +
                                awaited + " was due");
        case LineSocket::Read::Closed:
            throw ProtocolError(std::string("the server closed the connection while ") + awaited + " was due");
        case LineSocket::Read::TooLong:
            throw ProtocolError("the server sent a line longer than " + std::to_string(server_.maxLineBytes()) +
                                " bytes");
        case LineSocket::Read::Failed: throw ProtocolError(server_.error());
    }
    lastRead_ = Clock::now();
    return parseMessage(line);
}

void Session::send(const std::string& message) {
    if (!server_.writeLine(message)) throw ProtocolError(server_.error());
}

std::chrono::milliseconds Session::gameWait(const ServerState& state) const {
    const double clocksS =
        std::max(0.0, state.thinkingTimeRemainingS[0]) + std::max(0.0, state.thinkingTimeRemainingS[1]);
    const double ceilingS = std::chrono::duration<double>(options_.limits.gameCeiling).count();
    const std::chrono::duration<double> wait(std::min(clocksS, ceilingS));
    return std::min(std::chrono::ceil<std::chrono::milliseconds>(wait) + options_.limits.gameMargin,
                    options_.limits.gameCeiling);
}

void Session::expectCommand(const Json& message, const char* cmd) {
    const std::string got = text(message, "cmd", "");
    if (got != cmd) throw ProtocolError("the server sent " + quotedForLog(got) + " where \"" + cmd + "\" was due");
}

void Session::run() {
    const ReadLimits& limits = options_.limits;
    const Json dc = next("dc", limits.greeting);
    expectCommand(dc, "dc");
    checkGreeting(dc);
    send(dcOkMessage(options_.name));

    const Json isReady = next("is_ready", limits.handshake);
    expectCommand(isReady, "is_ready");
    setup_ = readGameSetup(isReady, options_.forcedModel);
    engine_.prepare(engineGame(setup_));
    send(readyOkMessage());

    const Json newGame = next("new_game", limits.handshake);
    expectCommand(newGame, "new_game");
    engine_.newGame();

    wait_ = limits.handshake;
    for (;;) {
        const Json message = next("update or game_over", wait_);
        const std::string cmd = text(message, "cmd", "");
        if (cmd == "game_over") {
            // A server that gives up on a game ends it without a result.
            if (!resultReceived_) throw ProtocolError("game over without a result");
            return;
        }
        if (cmd != "update") throw ProtocolError("the server sent " + quotedForLog(cmd) + " during the game");
        onUpdate(message, lastRead_);
    }
}

void Session::onUpdate(const Json& message, Clock::time_point read) {
    const ServerUpdate update = readUpdate(message);
    const ServerState& s = update.state;
    wait_ = gameWait(s);
    if (s.result) {
        resultReceived_ = true;
        log_ << "game result: " << (s.result->winner ? std::string(TEAM_NAMES[*s.result->winner]) + " wins" : "a draw")
             << ", reason " << quotedForLog(s.result->reason) << '\n';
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
    const std::chrono::duration<double, std::milli> took = Clock::now() - read;
    char line[MOVE_LOG_BYTES];
    std::snprintf(line, sizeof line, "move end %d shot %d: %.3f ms from update to move\n", s.end, s.shot, took.count());
    log_ << line;
    engine_.afterMove();
}

}  // namespace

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
    } catch (const std::exception& e) {
        // Memory or any other resource running out ends the game, not the
        // process: the server hears a closed connection, the caller a status.
        log << "pebblon: the game stopped: " << e.what() << '\n';
        return 1;
    } catch (...) {
        log << "pebblon: the game stopped on an unknown failure\n";
        return 1;
    }
    return 0;
}

}  // namespace Pebblon
