// The HTTP transport over libcurl: HTTP or HTTPS, Basic authentication on
// every call, a connect timeout, and a stream that counts as dropped when
// nothing (not even the servers' 30-second ping) came for a while.
#pragma once

#include <memory>
#include <string>

#include "client/http/transport.h"

namespace Pebblon::Http {

inline constexpr long CONNECT_TIMEOUT_S = 10;
// The servers ping every 30 s on a quiet stream: three missed pings mean
// the connection is gone.
inline constexpr long STREAM_SILENCE_LIMIT_S = 90;
// A POST is answered once the shot is simulated and stored; a GET sooner.
// The default of the limit on one whole call (`pebblon join --request-timeout`).
inline constexpr long POST_TIMEOUT_S = 30;

class CurlTransport final : public Transport {
public:
    // `baseUrl` is scheme, host and port ("http://127.0.0.1:5000"); a
    // trailing slash is dropped. A GET or POST that has not been answered
    // whole within `requestTimeout` fails.
    CurlTransport(std::string baseUrl, std::string user, std::string password,
                  std::chrono::milliseconds requestTimeout = std::chrono::seconds(POST_TIMEOUT_S));
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpReply get(const std::string& target) override;
    HttpReply post(const std::string& target, const std::string& jsonBody) override;
    StreamResult stream(const std::string& target, const std::function<bool(std::string_view)>& sink,
                        const std::function<bool()>& keepWaiting) override;
    void pause(std::chrono::milliseconds wait) override;
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }

private:
    // One call with its whole reply: a POST of `jsonBody`, or a GET without one.
    HttpReply call(const std::string& target, const std::string* jsonBody);

    std::string baseUrl_;
    std::string user_;
    std::string password_;
    std::chrono::milliseconds requestTimeout_;
};

}  // namespace Pebblon::Http
