// The runner's HTTP server: the newest tournament servers' API on
// 127.0.0.1, on a free or a given port, for the matches it hosts. It answers
// the calls (accounts, match creation, team configuration, the player's and
// the spectator's event streams, shots, the read-only calls) from the hosted
// matches, and serves the live pages that watch them; the game loops that
// play them run elsewhere.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "referee/protocol/http/hosted_match.h"
#include "referee/protocol/http/http_accounts.h"

namespace httplib {
class Server;
}

namespace Pebblon::Referee {

struct HttpHostSettings {
    std::vector<Account> accounts;
    // A stream that has said nothing this long gets a ping.
    std::chrono::milliseconds pingEvery{30000};
    // Called for a match a client creates (`POST /matches`): whoever plays it.
    std::function<void(std::shared_ptr<HostedMatch>)> onMatchCreated;
    // The port to bind on 127.0.0.1; 0 takes a free one.
    int port = 0;
};

class HttpHost {
public:
    explicit HttpHost(HttpHostSettings settings);
    ~HttpHost();
    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    // Binds 127.0.0.1 on the settings' port (a free one for 0) and serves
    // from a thread of its own. A port another program holds is refused,
    // even one that shares its ports (SO_REUSEPORT) with others.
    bool start(std::string* problem);
    int port() const { return port_; }
    std::string url() const;

    // A match made by the runner itself, with a fresh id: the one the live
    // page at /watch follows (`GET /current-match`) from now on.
    std::shared_ptr<HostedMatch> addMatch(const MatchTerms& terms);
    std::shared_ptr<HostedMatch> match(const std::string& id) const;

    // Ends every stream and stops serving; waits for the server's thread.
    void stop();

private:
    void route();
    void routeLivePages();
    std::shared_ptr<HostedMatch> createMatch(const MatchTerms& terms);

    HttpHostSettings settings_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<HostedMatch>> matches_;
    std::string current_;  // the runner's latest match
};

// A fresh match id: a random UUID (version 4).
std::string randomMatchId();

}  // namespace Pebblon::Referee
