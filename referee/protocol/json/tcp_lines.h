// Lines over TCP on the loopback interface: a listening port that takes one
// connection, and a connection that writes and reads whole lines within
// deadlines. The JSON protocol's transport.
#pragma once

#include <optional>
#include <string>

#include "referee/process/child_process.h"

namespace Pebblon::Referee {

// The longest line the referee reads before calling it garbage.
inline constexpr size_t MAX_JSON_LINE_BYTES = size_t{1} << 20;

class TcpLineConnection {
public:
    explicit TcpLineConnection(int fd);
    ~TcpLineConnection();
    TcpLineConnection(const TcpLineConnection&) = delete;
    TcpLineConnection& operator=(const TcpLineConnection&) = delete;

    // Writes `line` and a line end; false when the peer is gone or the write
    // cannot finish before `deadline`.
    bool writeLine(const std::string& line, Clock::time_point deadline);

    enum class ReadStatus { Line, Timeout, Closed, TooLong };
    // The next whole line (without its line end) before `deadline`.
    ReadStatus readLine(std::string* line, Clock::time_point deadline);

    // Whatever has arrived and not been read, without waiting; empty when nothing.
    std::string takeArrived();

private:
    bool fill(Clock::time_point deadline);  // false on timeout; sets closed_ at end of stream
    int fd_;
    std::string buffer_;
    bool closed_ = false;
};

class TcpLineListener {
public:
    // Listens on a free port of 127.0.0.1; nothing, with the reason, on failure.
    static std::unique_ptr<TcpLineListener> open(std::string* problem);
    ~TcpLineListener();
    TcpLineListener(const TcpLineListener&) = delete;
    TcpLineListener& operator=(const TcpLineListener&) = delete;

    int port() const { return port_; }
    // The one connection the port takes, if it comes before `deadline`
    // (nothing otherwise); once taken, the port stops listening.
    std::unique_ptr<TcpLineConnection> accept(Clock::time_point deadline);

private:
    TcpLineListener() = default;
    void close();
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace Pebblon::Referee
