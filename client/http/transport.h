// What the HTTP session needs of the network: a GET or a POST with its
// reply, and a streamed GET whose bytes are handed over as they arrive. The production
// transport is libcurl's (client/http/curl_transport.h); tests replay a
// server of their own through it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace Pebblon::Http {

struct HttpReply {
    long status = 0;  // 0: no reply at all (`error` says why)
    std::string body;
    std::chrono::duration<double, std::milli> took{0};  // from sending to the whole reply
    std::string error;
};

enum class StreamEnd {
    Stopped,  // the reader asked to stop
    Dropped,  // the connection ended or timed out: worth opening again
    Refused,  // the server answered with an error status: opening again would not help
};

struct StreamResult {
    StreamEnd end = StreamEnd::Dropped;
    long status = 0;
    std::string error;  // why it dropped or was refused
};

class Transport {
public:
    virtual ~Transport() = default;
    // `target` is the path with its query, already encoded.
    virtual HttpReply get(const std::string& target) = 0;
    virtual HttpReply post(const std::string& target, const std::string& jsonBody) = 0;
    // Opens the stream at `target` and hands every chunk to `sink` until the
    // sink returns false, `keepWaiting` returns false (it is asked at least
    // once a second whether bytes come or not, so that a silent server cannot
    // outlast the caller's deadlines), the connection ends, or nothing (not
    // even a ping) came for the read timeout. Either callback's false ends
    // the stream as Stopped.
    virtual StreamResult stream(const std::string& target, const std::function<bool(std::string_view)>& sink,
                                const std::function<bool()>& keepWaiting) = 0;
    // Waits before opening a dropped stream again.
    virtual void pause(std::chrono::milliseconds wait) = 0;
    // The clock the caller's deadlines are kept on; tests script it with the
    // stream and the pauses.
    virtual std::chrono::steady_clock::time_point now() = 0;
};

}  // namespace Pebblon::Http
