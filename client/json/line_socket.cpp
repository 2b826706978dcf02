/*
 * Carries messages ended by '\n' over a stream socket, with time limits on connecting and reading.
 * A connection attempt runs non-blocking under poll() and hands back a blocking descriptor.
 * Received bytes gather in buffer_ until a '\n' turns up, so what follows one line waits there for
 * the next call. Socket failures are returned, not thrown, with the reason in error_.
 */
#include "client/json/line_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace Pebblon {

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

void setOption(int fd, int level, int name, int value = 1) {
    // A socket that is not TCP (a test's socketpair) simply keeps its defaults.
    static_cast<void>(::setsockopt(fd, level, name, &value, sizeof value));
}

// Milliseconds from now to `deadline` for poll(): at least 0, at most INT_MAX.
int pollMs(std::chrono::steady_clock::time_point deadline) {
    // Rounded up, since with 0.4 ms left rounding down would give 0 and end the wait early. A
    // deadline already past becomes 0, because poll() takes a negative timeout as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

// Waits for `events` on `fd` until `deadline`: 1 when ready, 0 when the time
// ran out, -1 on failure (errno set).
int waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    // After a signal the wait resumes with the time that is left, so interruptions do not push the
    // deadline back. An error or hang-up also counts as ready; the caller's next call on the
    // socket reports it.
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, pollMs(deadline));
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Connects the blocking socket `fd` within `timeout`: 0, or an errno value.
int connectWithin(int fd, const sockaddr* address, socklen_t length, std::chrono::milliseconds timeout) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return errno;
    int failure = 0;
    if (::connect(fd, address, length) != 0) {
        failure = errno;
        // After either value the attempt goes on in the background. Writable then means finished,
        // not succeeded: SO_ERROR replaces failure with the outcome, 0 when connected.
        if (failure == EINPROGRESS || failure == EINTR) {
            const int ready = waitFor(fd, POLLOUT, std::chrono::steady_clock::now() + timeout);
            socklen_t size = sizeof failure;
            if (ready == 0) failure = ETIMEDOUT;
            else if (ready < 0) failure = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
        }
    }
    // recv() and send() here count on a blocking descriptor: otherwise a read with nothing waiting
    // would fail with EAGAIN and pass for a lost connection. A failed attempt skips this, as
    // connectTo closes the descriptor.
    if (failure == 0 && ::fcntl(fd, F_SETFL, flags) != 0) failure = errno;
    return failure;
}

}  // namespace

// Keeps the first address that connects; if none does, the error is that of the last one tried.
// The timeout starts anew for each, so three silent addresses at 10 s take about 30 s.
LineSocket LineSocket::connectTo(const std::string& host, const std::string& port, std::size_t maxLineBytes,
                                 std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (lookup != 0) return LineSocket("cannot resolve " + host + " " + port + ": " + ::gai_strerror(lookup));

    std::string failure = "no address found for " + host;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            failure = std::string("cannot open a socket: ") + std::strerror(errno);
            continue;
        }
        const int status = connectWithin(fd, a->ai_addr, a->ai_addrlen, timeout);
        if (status == 0) {
            ::freeaddrinfo(found);
            setOption(fd, IPPROTO_TCP, TCP_NODELAY);
            setOption(fd, SOL_SOCKET, SO_KEEPALIVE);
            setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, KEEPALIVE_IDLE_S);
            setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, KEEPALIVE_INTERVAL_S);
            setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, KEEPALIVE_PROBES);
            return LineSocket(fd, maxLineBytes);
        }
        failure = "cannot connect to " + host + " " + port + ": " + std::strerror(status);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return LineSocket(failure);
}

LineSocket::LineSocket(int fd, std::size_t maxLineBytes) : fd_(fd), maxLineBytes_(maxLineBytes) {}

LineSocket::~LineSocket() {
    if (fd_ >= 0) ::close(fd_);
}

// Leaves -1 in the source, so that its destructor does not close the descriptor now owned here.
LineSocket::LineSocket(LineSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      maxLineBytes_(other.maxLineBytes_),
      buffer_(std::move(other.buffer_)),
      scanned_(other.scanned_),
      closed_(other.closed_),
      error_(std::move(other.error_)) {}

LineSocket::Read LineSocket::fill(std::optional<Clock::time_point> deadline) {
    if (deadline) {
        const int ready = waitFor(fd_, POLLIN, *deadline);
        if (ready == 0) return Read::TimedOut;
        if (ready < 0) {
            error_ = std::string("the connection failed: ") + std::strerror(errno);
            return Read::Failed;
        }
    }
#ifdef TCP_QUICKACK
    setOption(fd_, IPPROTO_TCP, TCP_QUICKACK);
#endif
    char chunk[READ_CHUNK_BYTES];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return Read::Line;  // more bytes; the caller looks for the line
        }
        if (n == 0) {
            closed_ = true;
            return Read::Closed;
        }
        if (errno == EINTR) continue;
        error_ = std::string("the connection failed: ") + std::strerror(errno);
        return Read::Failed;
    }
}

LineSocket::Read LineSocket::readLine(std::string* line, std::optional<std::chrono::milliseconds> within) {
    if (fd_ < 0) return Read::Failed;
    std::optional<Clock::time_point> deadline;
    // Fixed once for the whole line: a line arriving in pieces does not get the full time again
    // for each piece.
    if (within) deadline = Clock::now() + *within;
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned_);
        if (end != std::string::npos) {
            if (end > maxLineBytes_) return Read::TooLong;
            // From "ab\ncd" the caller gets "ab"; "cd" stays and has not been searched, so
            // scanned_ goes back to 0.
            line->assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            scanned_ = 0;
            return Read::Line;
        }
        scanned_ = buffer_.size();
        // With a limit of 4, "abcd" may still wait for its '\n', while "abcde" is refused without
        // one.
        if (buffer_.size() > maxLineBytes_) return Read::TooLong;
        if (closed_) return Read::Closed;
        if (const Read got = fill(deadline); got != Read::Line) return got;
    }
}

bool LineSocket::writeLine(std::string_view text) {
    if (fd_ < 0) return false;
    std::string out;
    out.reserve(text.size() + 1);
    out.append(text);
    out.push_back('\n');
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the SIGPIPE sent
        // otherwise ends the process by default.
        const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = std::string("cannot send to the server: ") + std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace Pebblon
