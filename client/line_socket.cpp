/*
 * Sends and receives text lines over a blocking stream socket, without time limits of its own.
 * readLine() serves lines from buffer_ and calls fill() when no whole one is there; writeLine()
 * returns once the kernel has taken all the bytes. Both answer with failure at once when there is
 * no descriptor, which is how a failed connectTo() result behaves.
 */
#include "client/line_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Pebblon {

namespace {

// A line of 200,000 bytes needs at least four reads, since three bring at most 196,608.
constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

void setOption(int fd, int level, int name) {
    const int on = 1;
    // A socket that is not TCP (a test's socketpair) simply keeps its defaults.
    static_cast<void>(::setsockopt(fd, level, name, &on, sizeof on));
}

}  // namespace

LineSocket LineSocket::connectTo(const std::string& host, const std::string& port, std::size_t maxLineBytes) {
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
        int status;
        do status = ::connect(fd, a->ai_addr, a->ai_addrlen);
        while (status != 0 && errno == EINTR);
        if (status == 0) {
            ::freeaddrinfo(found);
            setOption(fd, IPPROTO_TCP, TCP_NODELAY);
            return LineSocket(fd, maxLineBytes);
        }
        // The message is built before close(), which may change errno.
        failure = "cannot connect to " + host + " " + port + ": " + std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return LineSocket(failure);
}

LineSocket::LineSocket(int fd, std::size_t maxLineBytes) : fd_(fd), maxLineBytes_(maxLineBytes) {}

// A failed connection and a moved-from object hold -1 and have nothing to close.
LineSocket::~LineSocket() {
    if (fd_ >= 0) ::close(fd_);
}

LineSocket::LineSocket(LineSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      maxLineBytes_(other.maxLineBytes_),
      buffer_(std::move(other.buffer_)),
      scanned_(other.scanned_),
      closed_(other.closed_),
      error_(std::move(other.error_)) {}

bool LineSocket::fill() {
#ifdef TCP_QUICKACK
    setOption(fd_, IPPROTO_TCP, TCP_QUICKACK);
#endif
    char chunk[READ_CHUNK_BYTES];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) {
            closed_ = true;
            return false;
        }
        // A signal arrived before any data; the connection is still good, so the read is repeated.
        if (errno == EINTR) continue;
        error_ = std::string("the connection failed: ") + std::strerror(errno);
        return false;
    }
}

LineSocket::Read LineSocket::readLine(std::string* line) {
    if (fd_ < 0) return Read::Failed;
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned_);
        if (end != std::string::npos) {
            // The limit leaves out the '\n'. A refused line stays in buffer_, so calling again
            // gives TooLong again.
            if (end > maxLineBytes_) return Read::TooLong;
            line->assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            scanned_ = 0;
            return Read::Line;
        }
        // The next search starts at the new bytes; starting from 0 would rescan a long line after
        // each chunk.
        scanned_ = buffer_.size();
        if (buffer_.size() > maxLineBytes_) return Read::TooLong;
        if (closed_) return Read::Closed;
        // fill() returns false for both the end of the stream and an error; closed_ tells them
        // apart.
        if (!fill()) return closed_ ? Read::Closed : Read::Failed;
    }
}

bool LineSocket::writeLine(std::string_view text) {
    if (fd_ < 0) return false;
    // One buffer for text and '\n': with Nagle's algorithm off, a '\n' sent separately could
    // travel in a packet of its own.
    std::string out;
    out.reserve(text.size() + 1);
    out.append(text);
    out.push_back('\n');
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = std::string("cannot send to the server: ") + std::strerror(errno);
            return false;
        }
        // send() may take part of the data: if 6 of 10 bytes go, the next round sends the last 4.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace Pebblon
