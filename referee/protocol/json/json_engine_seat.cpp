#include "referee/protocol/json/json_engine_seat.h"

#include <thread>

namespace Pebblon::Referee {
namespace {

inline constexpr const char* LOOPBACK_HOST = "127.0.0.1";
// How long a line may wait for room in the engine's socket.
constexpr std::chrono::seconds WRITE_PATIENCE{5};
// How long an engine that closed its connection gets to show how it ended.
constexpr std::chrono::milliseconds EXIT_PATIENCE{500};
// While waiting for the connection, how often the engine is looked at.
constexpr std::chrono::milliseconds CONNECT_SLICE{20};

}  // namespace

JsonEngineSeat::JsonEngineSeat(std::string command, std::string name, PlayerSettings settings)
    : command_(std::move(command)), name_(std::move(name)), settings_(settings) {}

JsonEngineSeat::~JsonEngineSeat() { finish(); }

Termination JsonEngineSeat::start(const std::string& stderrPath, Clock::time_point connectBy, std::string* problem) {
    finish();
    std::unique_ptr<TcpLineListener> listener = TcpLineListener::open(problem);
    if (!listener) return Termination::Crash;
    // Its standard output joins its standard error: the protocol runs over the socket.
    const std::string command = "exec 1>&2; " + command_ + " " + LOOPBACK_HOST + " " + std::to_string(listener->port());
    child_ = ChildProcess::spawn(command, stderrPath, problem);
    if (!child_) return Termination::Crash;
    while (!connection_) {
        const Clock::time_point slice = std::min(connectBy, Clock::now() + CONNECT_SLICE);
        if (Clock::now() >= connectBy) {
            *problem = "did not connect in time";
            return Termination::Time;
        }
        // An engine that ends before it connects never will.
        if (child_->exitState(std::chrono::milliseconds(0)).kind != ExitKind::Running) {
            const Termination t = failureAfterClose(problem);
            *problem += " before connecting";
            return t;
        }
        connection_ = listener->accept(slice);
    }
    return Termination::Normal;
}

Termination JsonEngineSeat::failureAfterClose(std::string* problem) {
    if (!child_) {
        *problem = "not running";
        return Termination::Disconnect;
    }
    return endedChildFailure(*child_, EXIT_PATIENCE, "closed the connection", problem);
}

Termination JsonEngineSeat::send(const std::string& line) {
    if (!connection_) return Termination::Disconnect;
    if (connection_->writeLine(line, Clock::now() + WRITE_PATIENCE)) return Termination::Normal;
    std::string ignored;
    return failureAfterClose(&ignored);
}

JsonReply JsonEngineSeat::await(Clock::time_point deadline) {
    JsonReply reply;
    if (!connection_) {
        reply.failure = Termination::Disconnect;
        reply.problem = "not connected";
        return reply;
    }
    switch (connection_->readLine(&reply.line, deadline)) {
        case TcpLineConnection::ReadStatus::Line: break;
        case TcpLineConnection::ReadStatus::Timeout:
            reply.failure = Termination::Time;
            reply.problem = "no message in time";
            break;
        case TcpLineConnection::ReadStatus::TooLong:
            reply.failure = Termination::Illegal;
            reply.problem = "a line longer than " + std::to_string(MAX_JSON_LINE_BYTES) + " bytes";
            break;
        case TcpLineConnection::ReadStatus::Closed: reply.failure = failureAfterClose(&reply.problem); break;
    }
    reply.completedAt = Clock::now();
    return reply;
}

std::string JsonEngineSeat::takeUnsolicited() { return connection_ ? connection_->takeArrived() : std::string(); }

ExitState JsonEngineSeat::awaitExit(std::chrono::milliseconds grace) {
    if (!child_) return {ExitKind::ExitedCleanly, 0};
    return child_->exitState(grace);
}

void JsonEngineSeat::finish() {
    connection_.reset();  // the engine reads the end of the stream
    if (child_) child_->shutdown(settings_.shutdownGrace);
    child_.reset();
}

}  // namespace Pebblon::Referee
