/*
 * Carries newline-ended lines over a loopback socket, with each wait bounded by a deadline. The
 * listener binds a free port, hands its one connection over and closes itself. The connection's
 * socket is non-blocking: reads and writes are tried first and poll waits only when they would
 * block. Received bytes gather in `buffer_`, from which readLine cuts lines and takeArrived takes
 * everything.
 */
#include "referee/protocol/json/tcp_lines.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Pebblon::Referee {
namespace {

constexpr size_t READ_CHUNK = 65536;

// Rounds up so that poll does not wake just short of the deadline: 3.7 ms left truncates to 3 and
// gives 4. The cap, about 12 days, keeps the value within an int; waitFor simply polls again after
// it.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 1 << 30));
}

// Waits for `events` on `fd` until `deadline`; false on timeout.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0) {
            if (Clock::now() >= deadline) return false;
            continue;
        }
        if (errno != EINTR) return true;  // let the read or write report it
    }
}

}  // namespace

// Takes ownership of `fd`, which the destructor closes. Non-blocking mode is what lets the
// deadlines hold, since a blocking send or recv could outlast them.
TcpLineConnection::TcpLineConnection(int fd) : fd_(fd) {
    // The referee's own writes must not wait for acknowledgements: the engine's
    // clock runs from the moment an update is written.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

TcpLineConnection::~TcpLineConnection() { ::close(fd_); }

// The deadline counts only while the socket's send buffer is full. On false, part of the line may
// already have gone out.
bool TcpLineConnection::writeLine(const std::string& line, Clock::time_point deadline) {
    const std::string bytes = line + "\n";
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// True means something changed, either new bytes or `closed_`, so the caller must look at both.
// Bytes already waiting are taken even when the deadline has passed.
bool TcpLineConnection::fill(Clock::time_point deadline) {
    for (;;) {
        char chunk[READ_CHUNK];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n == 0) {
            closed_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            closed_ = true;
            return true;
        }
        if (!waitFor(fd_, POLLIN, deadline)) return false;
    }
}

TcpLineConnection::ReadStatus TcpLineConnection::readLine(std::string* line, Clock::time_point deadline) {
    for (;;) {
        // Looked for before `closed_`, so whole lines received ahead of the close are still
        // delivered.
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line->assign(buffer_, 0, end);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            buffer_.erase(0, end + 1);
            return ReadStatus::Line;
        }
        // Reached only without a line end in the buffer. The caller gets the first 200 bytes as a
        // sample, and the buffer is kept.
        if (buffer_.size() > MAX_JSON_LINE_BYTES) {
            line->assign(buffer_, 0, 200);
            return ReadStatus::TooLong;
        }
        if (closed_) {
            *line = buffer_;
            return ReadStatus::Closed;
        }
        if (!fill(deadline)) return ReadStatus::Timeout;
    }
}

std::string TcpLineConnection::takeArrived() {
    // A deadline of now makes this a single look. The swap below also takes a half-arrived line,
    // whose start a later readLine will not see.
    if (!closed_) fill(Clock::now());
    std::string taken;
    taken.swap(buffer_);
    return taken;
}

std::unique_ptr<TcpLineListener> TcpLineListener::open(std::string* problem) {
    std::unique_ptr<TcpLineListener> listener(new TcpLineListener());
    listener->fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // any free port
    socklen_t length = sizeof address;
    // getsockname has to follow bind, as the system picks the port there.
    if (listener->fd_ < 0 || ::bind(listener->fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener->fd_, 1) != 0 ||
        ::getsockname(listener->fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *problem = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        return nullptr;
    }
    listener->port_ = ntohs(address.sin_port);
    return listener;
}

TcpLineListener::~TcpLineListener() { close(); }

void TcpLineListener::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A timeout leaves the port open for another try; after accept4 it is closed whether or not that
// succeeded.
std::unique_ptr<TcpLineConnection> TcpLineListener::accept(Clock::time_point deadline) {
    if (fd_ < 0 || !waitFor(fd_, POLLIN, deadline)) return nullptr;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    close();
    return fd < 0 ? nullptr : std::make_unique<TcpLineConnection>(fd);
}

}  // namespace Pebblon::Referee
