/*
 * Plays the server's side of a loopback connection for client tests and builds the JSON messages
 * sent over it. The constructor binds and listens, then starts a thread that accepts one
 * connection and hands it to the script as a ServerEnd. Test and script run at the same time until
 * the destructor joins the thread.
 */
#include "tests/client/fake_json_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Pebblon::Testing {

void ServerEnd::send(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // May take only part of the text, hence the loop. Without MSG_NOSIGNAL a write to a closed
        // connection would raise SIGPIPE, which by default ends the test process.
        const ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client has gone: the test sees it on its side
        done += static_cast<std::size_t>(n);
    }
}

// Bytes after the newline stay in buffer_ for the next call, so two lines arriving in one chunk
// come back one by one. A last line without its newline is not returned.
std::optional<std::string> ServerEnd::readLine() {
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ServerEnd::waitForClose(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Recomputed each round, so a client that keeps sending cannot extend the wait. Less than
        // 1 ms truncates to 0 and counts as expired; a negative timeout would make poll wait
        // without limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        if (::recv(fd_, chunk, sizeof chunk, 0) <= 0) return true;
    }
}

void ServerEnd::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call do nothing: the server thread calls close again even after a script that
    // closed for itself.
    fd_ = -1;
}

void ServerEnd::abortiveClose() {
    // Linger on with a timeout of zero makes close drop unsent data and reset the connection.
    const linger abortive{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close();
}

FakeJsonServer::FakeJsonServer(std::function<void(ServerEnd&)> script) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads it back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 1) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the fake server cannot listen on the loopback");
    port_ = ntohs(address.sin_port);
    // Started last, once the port is known. A client may connect before accept runs, because the
    // listening socket queues it.
    thread_ = std::thread([this, script = std::move(script)] {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        ServerEnd end(fd);
        script(end);
        end.close();
    });
}

FakeJsonServer::~FakeJsonServer() {
    // A script whose client never came must not hang the test: shutting the
    // listening socket down ends its accept.
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joined before the descriptor is closed, so accept cannot meet a reused number. A script that
    // does not return blocks here.
    thread_.join();
    ::close(listenFd_);
}

Json dcMessage(int major) {
    return {{"cmd", "dc"}, {"version", {{"major", major}, {"minor", 0}}}, {"game_id", "test"}, {"date_time", "now"}};
}

Json isReadyMessage(const std::string& team, int maxEnd, bool fiveRock) {
    Json thrower = {{"type", "normal_dist"},
                    {"max_speed", 4.0},
                    {"stddev_speed", 0.0076},
                    {"stddev_angle", 0.0018},
                    {"seed", 18446744073709551615ull}};
    Json throwers = Json::array({thrower, thrower, thrower, {{"type", "identical"}}});
    return {{"cmd", "is_ready"},
            {"team", team},
            {"game",
             {{"rule", "normal"},
              {"setting",
               {{"max_end", maxEnd},
                {"sheet_width", 4.75},
                {"five_rock_rule", fiveRock},
                {"thinking_time", {{"team0", 219.0}, {"team1", 219.0}}},
                {"extra_end_thinking_time", {{"team0", 21.9}, {"team1", 21.9}}}}},
              {"simulator", {{"type", "fcv1"}, {"seconds_per_frame", 0.001}}},
              {"players", {{"team0", throwers}, {"team1", throwers}}}}}};
}

Json updateMessage(int end, int shot, const std::string& hammer, const std::optional<std::string>& next,
                   double timeLeft0, double timeLeft1) {
    const Json noStones = Json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    // An empty next yields a null next_team and a result, always a win for team1; a set one yields
    // a null result.
    const Json result = next ? Json() : Json{{"winner", "team1"}, {"reason", "score"}};
    return {{"cmd", "update"},
            {"next_team", next ? Json(*next) : Json()},
            {"last_move", nullptr},
            {"state",
             {{"end", end},
              {"shot", shot},
              {"hammer", hammer},
              {"stones", {{"team0", noStones}, {"team1", noStones}}},
              {"scores", {{"team0", Json::array({nullptr})}, {"team1", Json::array({nullptr})}}},
              {"extra_end_score", {{"team0", nullptr}, {"team1", nullptr}}},
              {"thinking_time_remaining", {{"team0", timeLeft0}, {"team1", timeLeft1}}},
              {"game_result", result}}}};
}

}  // namespace Pebblon::Testing
