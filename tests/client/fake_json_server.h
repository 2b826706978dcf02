// A JSON game server in miniature for the client's tests: it listens on a
// loopback port, takes one connection and plays a script on its own thread,
// line by line, as the real servers speak.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace Pebblon::Testing {

using Json = nlohmann::json;

// The server's end of the connection, as the script sees it.
class ServerEnd {
public:
    explicit ServerEnd(int fd) : fd_(fd) {}
    void send(const std::string& text);  // as is: the script adds '\n' itself
    void sendLine(const Json& message) { send(message.dump() + "\n"); }
    // The next line from the client; empty once it has closed.
    std::optional<std::string> readLine();
    // Waits up to `limit` for the client to close, skipping what it sends;
    // false when it was still connected at the end.
    bool waitForClose(std::chrono::milliseconds limit);
    void close();
    // Closes with a reset instead of an orderly end of stream.
    void abortiveClose();

private:
    int fd_;
    std::string buffer_;
};

class FakeJsonServer {
public:
    explicit FakeJsonServer(std::function<void(ServerEnd&)> script);
    ~FakeJsonServer();  // joins the script
    FakeJsonServer(const FakeJsonServer&) = delete;
    FakeJsonServer& operator=(const FakeJsonServer&) = delete;

    std::string port() const { return std::to_string(port_); }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The servers' messages, as their sample configuration writes them.
Json dcMessage(int major = 1);
Json isReadyMessage(const std::string& team, int maxEnd = 1, bool fiveRock = true);
// An update of a game of `maxEnd` ends (`next` empty: the game is over).
Json updateMessage(int end, int shot, const std::string& hammer, const std::optional<std::string>& next,
                   double timeLeft0, double timeLeft1);

}  // namespace Pebblon::Testing
