// A TCP connection to a game server that carries one message a line.
//
// The servers charge our clock from the moment they have written an update
// to the moment they have read the move, so the socket turns off Nagle's
// algorithm (TCP_NODELAY, once) and delayed acknowledgements (TCP_QUICKACK,
// before every read: the kernel turns them back on by itself). A server that
// vanishes without closing (a host gone, a cable cut) is found by TCP
// keepalive; one that stays connected and says nothing, by the time limits
// the caller gives its reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Pebblon {

// The longest line accepted. An update may carry the paths of every stone
// that moved, sampled each simulated millisecond (a few MB for a crowded
// shot); anything longer is a peer's fault, refused before it fills memory.
inline constexpr std::size_t MAX_LINE_BYTES = std::size_t{32} << 20;
// How long a connection may take to be accepted.
inline constexpr std::chrono::milliseconds CONNECT_TIMEOUT{10000};
// Keepalive: the first probe after this much silence, then one every
// interval; after the count unanswered the connection fails (about a minute
// after a peer's host is gone).
inline constexpr int KEEPALIVE_IDLE_S = 30;
inline constexpr int KEEPALIVE_INTERVAL_S = 10;
inline constexpr int KEEPALIVE_PROBES = 3;

class LineSocket {
public:
    // Connects to HOST PORT (a name or an address, IPv4 or IPv6, trying each
    // address found, each within `timeout`) and turns keepalive on. On
    // failure the socket is closed and error() says why.
    static LineSocket connectTo(const std::string& host, const std::string& port,
                                std::size_t maxLineBytes = MAX_LINE_BYTES,
                                std::chrono::milliseconds timeout = CONNECT_TIMEOUT);

    // Takes over an open stream socket.
    explicit LineSocket(int fd, std::size_t maxLineBytes = MAX_LINE_BYTES);
    ~LineSocket();
    LineSocket(LineSocket&& other) noexcept;
    LineSocket& operator=(LineSocket&&) = delete;
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t maxLineBytes() const { return maxLineBytes_; }
    const std::string& error() const { return error_; }

    enum class Read {
        Line,      // *line holds the next line, its '\n' removed
        Closed,    // the peer closed the connection (a partial last line is dropped)
        TooLong,   // the line grew past the limit
        Failed,    // the connection failed; error() says how
        TimedOut,  // no whole line within the time given (what came is kept for the next read)
    };
    // The next line, waiting at most `within` for all of it (for ever when
    // not given).
    Read readLine(std::string* line, std::optional<std::chrono::milliseconds> within = std::nullopt);

    // Writes `text` and a '\n' in full; false (error() set) when the
    // connection is gone.
    bool writeLine(std::string_view text);

private:
    explicit LineSocket(std::string error) : fd_(-1), error_(std::move(error)) {}
    using Clock = std::chrono::steady_clock;
    // One read into the buffer, waiting until `deadline` at most.
    Read fill(std::optional<Clock::time_point> deadline);

    int fd_;
    std::size_t maxLineBytes_ = MAX_LINE_BYTES;
    std::string buffer_;
    std::size_t scanned_ = 0;  // bytes of buffer_ already known to hold no '\n'
    bool closed_ = false;
    std::string error_;
};

}  // namespace Pebblon
