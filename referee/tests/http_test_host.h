// A client's side of the runner's HTTP server for the tests: accounts, the
// host on a free port, event streams read on threads of their own.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "referee/protocol/http/http_host.h"

namespace Pebblon::Referee::HttpTest {

using Json = nlohmann::json;
using namespace std::chrono_literals;

inline const Account ALICE{"alice", "alice-secret"};
inline const Account BOB{"bob", "bob-secret"};
inline const Account CAROL{"carol", "carol-secret"};
inline constexpr auto PING_EVERY = 150ms;
inline constexpr auto PATIENCE = 10s;  // for what must come; a broken server fails, not hangs

inline const std::string TEAM_BODY =
    R"({"use_default_config": true, "team_name": "T", "player1": null, "player2": null, "player3": null, "player4": null})";

inline httplib::Headers auth(const Account& a) { return {{"Authorization", basicAuthHeader(a.user, a.password)}}; }

struct Host {
    explicit Host(std::function<void(std::shared_ptr<HostedMatch>)> created = nullptr)
        : host(HttpHostSettings{{ALICE, BOB, CAROL}, PING_EVERY, std::move(created)}) {
        std::string problem;
        EXPECT_TRUE(host.start(&problem)) << problem;
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", host.port()); }
    HttpHost host;
};

inline std::string registerPath(const std::string& match, const char* team) {
    return "/store-team-config?match_id=" + match + "&expected_match_team_name=" + team;
}

// An event stream read on a thread of its own; what came is looked at as it grows.
class StreamReader {
public:
    StreamReader(int port, std::string path, httplib::Headers headers) {
        thread_ = std::thread([this, port, path, headers] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(PATIENCE);
            c.Get(path, headers, [this](const char* data, size_t n) {
                std::lock_guard lock(mutex_);
                text_.append(data, n);
                arrived_.notify_all();
                return !stop_;
            });
            std::lock_guard lock(mutex_);
            ended_ = true;
            arrived_.notify_all();
        });
    }
    ~StreamReader() {
        stop_ = true;
        thread_.join();
    }
    // Waits until `count` copies of `piece` have come; true when they did.
    bool waitFor(const std::string& piece, int count = 1) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, PATIENCE, [&] { return occurrences(piece) >= count || ended_; }) &&
               occurrences(piece) >= count;
    }
    bool waitForEnd() {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, PATIENCE, [&] { return ended_; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    int occurrences(const std::string& piece) const {
        int n = 0;
        for (size_t at = text_.find(piece); at != std::string::npos; at = text_.find(piece, at + 1)) ++n;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string text_;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline Json detailOf(const httplib::Result& r) { return Json::parse(r->body).at("detail"); }

}  // namespace Pebblon::Referee::HttpTest
