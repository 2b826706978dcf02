// What must hold when the JSON client's session meets whatever a hostile
// server might send. The input is the server's side of a conversation, sent
// at once and then closed; the session answers through the real message
// reader, state reader and replies, with an engine that checks what the
// decision is given and answers with a fixed shot. Returns the first broken
// rule as text, or nullptr when all hold.
//
// Rules: the session ends with 0 or 1; 0 only after a result was logged;
// every line it wrote is a message of the protocol (a move with a finite
// velocity and a rotation); the log is printable, bounded per line read,
// and holds exactly one timing line per move; the decision sees a shot of
// the end, a clock not negative and stones at finite places.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

#include "client/json/json_session.h"

namespace Pebblon::Fuzzing {

// Log bytes a line read from the server may cost at most (a timing line, a
// result, the reason the session ended).
inline constexpr std::size_t LOG_BYTES_PER_LINE = 512;
// Socket buffers large enough for a whole input and every reply to it.
inline constexpr int SESSION_BUFFER_BYTES = 4 << 20;

class CheckingEngine : public Engine {
public:
    void prepare(const EngineGame&) override {}
    void newGame() override {}
    MoveXY decide(const Brumo::DecisionInput& in) override {
        if (in.shot < 0 || in.shot > 15) fault = "a decision for a shot outside the end";
        if (in.timeLeftMs < 0) fault = "a decision with a negative clock";
        for (int slot = 0; slot < 16; ++slot)
            if (in.stone.present[slot] && !(std::isfinite(in.stone.at[slot].x) && std::isfinite(in.stone.at[slot].y)))
                fault = "a decision with a stone at no finite place";
        return MoveXY::fromShotIndices({0.615, 29.52, 1});
    }
    void afterMove() override {}
    std::optional<double> searchedValue(const Brumo::DecisionInput&, uint64_t) override {
        fault = "a position valued in a game without set-ups";
        return std::nullopt;
    }
    const char* fault = nullptr;
};

inline const char* replyFault(const std::string& reply) {
    const nlohmann::json message = nlohmann::json::parse(reply, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return "a reply that is not a JSON object";
    const std::string cmd = message.value("cmd", "");
    if (cmd == "dc_ok" || cmd == "ready_ok") return nullptr;
    if (cmd != "move") return "a reply that is not a message of the protocol";
    const nlohmann::json& move = message["move"];
    const nlohmann::json& v = move["velocity"];
    if (!v["x"].is_number() || !v["y"].is_number() || !std::isfinite(v["x"].get<double>()) ||
        !std::isfinite(v["y"].get<double>()))
        return "a move without a finite velocity";
    if (move["rotation"] != "ccw" && move["rotation"] != "cw") return "a move without a rotation";
    return nullptr;
}

inline const char* jsonSessionFault(const uint8_t* data, std::size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;  // no resources: no verdict
    for (int fd : fds) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SESSION_BUFFER_BYTES, sizeof SESSION_BUFFER_BYTES);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &SESSION_BUFFER_BYTES, sizeof SESSION_BUFFER_BYTES);
    }
    const int server = fds[1];
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = send(server, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) {
            close(server);
            close(fds[0]);
            return nullptr;  // larger than the buffers: not an input for this driver
        }
        done += static_cast<std::size_t>(n);
    }
    shutdown(server, SHUT_WR);

    CheckingEngine engine;
    std::ostringstream log;
    int status;
    {
        LineSocket client(fds[0]);
        SessionOptions options;
        options.limits.greeting = options.limits.handshake = std::chrono::milliseconds(1000);
        options.limits.gameCeiling = std::chrono::milliseconds(1000);
        status = playJsonSession(client, engine, options, log);
    }
    std::string written;
    fcntl(server, F_SETFL, O_NONBLOCK);
    char chunk[4096];
    for (ssize_t n; (n = recv(server, chunk, sizeof chunk, 0)) > 0;) written.append(chunk, static_cast<std::size_t>(n));
    close(server);

    if (engine.fault) return engine.fault;
    if (status != 0 && status != 1) return "a status other than 0 or 1";
    const std::string text = log.str();
    if (status == 0 && text.find("game result: ") == std::string::npos) return "status 0 without a result";
    std::size_t linesRead = 1;
    for (std::size_t i = 0; i < size; ++i) linesRead += data[i] == '\n';
    if (text.size() > LOG_BYTES_PER_LINE * linesRead) return "a log longer than its bound";
    for (const char c : text)
        if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) return "a control character in the log";

    static const std::regex TIMING(R"(^move end (\d+) shot (\d+): ([0-9.]+) ms from update to move$)");
    int timings = 0, moves = 0;
    std::istringstream logLines(text);
    for (std::string line; std::getline(logLines, line);) timings += std::regex_match(line, TIMING);
    std::istringstream replies(written);
    for (std::string reply; std::getline(replies, reply);) {
        if (const char* fault = replyFault(reply)) return fault;
        moves += reply.find("\"cmd\":\"move\"") != std::string::npos;
    }
    if (timings != moves) return "timing lines that are not one per move";
    return nullptr;
}

}  // namespace Pebblon::Fuzzing
