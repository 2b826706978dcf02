// A TCP connection to a game server that carries one message a line.
//
// The servers charge our clock from the moment they have written an update
// to the moment they have read the move, so the socket turns off Nagle's
// algorithm (TCP_NODELAY, once) and delayed acknowledgements (TCP_QUICKACK,
// before every read: the kernel turns them back on by itself).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Pebblon {

// The longest line accepted. An update may carry the paths of every stone
// that moved, sampled each simulated millisecond (a few MB for a crowded
// shot); anything longer is a peer's fault, refused before it fills memory.
inline constexpr std::size_t MAX_LINE_BYTES = std::size_t{32} << 20;

class LineSocket {
public:
    // Connects to HOST PORT (a name or an address, IPv4 or IPv6, trying each
    // address found). On failure the socket is closed and error() says why.
    static LineSocket connectTo(const std::string& host, const std::string& port,
                                std::size_t maxLineBytes = MAX_LINE_BYTES);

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
        Line,     // *line holds the next line, its '\n' removed
        Closed,   // the peer closed the connection (a partial last line is dropped)
        TooLong,  // the line grew past the limit
        Failed,   // the connection failed; error() says how
    };
    Read readLine(std::string* line);

    // Writes `text` and a '\n' in full; false (error() set) when the
    // connection is gone.
    bool writeLine(std::string_view text);

private:
    explicit LineSocket(std::string error) : fd_(-1), error_(std::move(error)) {}
    bool fill();  // one read into the buffer; false at the end of the stream or on failure

    int fd_;
    std::size_t maxLineBytes_ = MAX_LINE_BYTES;
    std::string buffer_;
    std::size_t scanned_ = 0;  // bytes of buffer_ already known to hold no '\n'
    bool closed_ = false;
    std::string error_;
};

}  // namespace Pebblon
