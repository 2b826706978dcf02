// Stand-ins for an HTTP server of the newest kind in the client's tests: its
// states as it writes them, and a server that plays a script.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/http/transport.h"
#include "client/json/json_fields.h"

namespace Pebblon::Http {

// A state as the servers write it, newest or older names.
inline Json stateJson(bool newestNames, int end, Json totalShot, Json next, Json winner = nullptr) {
    Json stones = Json::array();
    for (int k = 0; k < 8; ++k) stones.push_back({{"x", 0.0}, {"y", 0.0}});
    Json state = {{"winner_team", winner},
                  {"end_number", end},
                  {"total_shot_number", totalShot},
                  {"next_shot_team", next},
                  {"first_team_remaining_time", 200.5},
                  {"second_team_remaining_time", 150.25},
                  {"first_team_extra_end_remaining_time", 60.0},
                  {"second_team_extra_end_remaining_time", 40.0},
                  {"last_move", nullptr},
                  {"stone_coordinate", {{"data", {{"team0", stones}, {"team1", stones}}}}},
                  {"score", {{"team0", {1, 0, 0}}, {"team1", {0, 2, 0}}}}};
    const Json shotNumber = totalShot.is_null() ? Json(nullptr) : Json(totalShot.get<int>() / 2);
    state[newestNames ? "team_shot_number" : "shot_number"] = shotNumber;
    state[newestNames ? "mixed_doubles_settings" : "mix_doubles_settings"] = nullptr;
    return state;
}

// A server written by hand: a configuration reply, then each opening of
// the stream plays its own script of chunks on a clock of its own: each
// chunk comes `chunkEvery` after the last, then the stream stays silent for
// the opening's `silence` (the reader asked every second whether it still
// waits), then it ends as scripted.
class ScriptedServer final : public Transport {
public:
    struct Opening {
        std::vector<std::string> chunks;
        StreamResult end;
        std::chrono::seconds silence{0};
    };
    HttpReply matchReply{200, R"({"applied_rule": "fgz_rule", "game_mode": "standard"})", {}, {}};
    HttpReply configReply{200, "\"team1\"", {}, {}};
    HttpReply shotReply{200, "null", {}, {}};
    HttpReply setupReply{200, "null", {}, {}};
    std::vector<Opening> openings;
    std::chrono::milliseconds chunkEvery{0};
    std::vector<std::string> posts;
    std::vector<std::chrono::milliseconds> pauses;
    std::chrono::steady_clock::time_point clock{};

    HttpReply get(const std::string&) override { return matchReply; }
    HttpReply post(const std::string& target, const std::string&) override {
        posts.push_back(target);
        if (target.rfind("/store-team-config", 0) == 0) return configReply;
        return target.find("/end-setup?") != std::string::npos ? setupReply : shotReply;
    }
    StreamResult stream(const std::string&, const std::function<bool(std::string_view)>& sink,
                        const std::function<bool()>& keepWaiting) override {
        if (opened_ >= openings.size()) return {StreamEnd::Dropped, 0, "connection refused"};
        const Opening& opening = openings[opened_++];
        for (const std::string& chunk : opening.chunks) {
            clock += chunkEvery;
            if (!sink(chunk)) return {StreamEnd::Stopped, 200, {}};
        }
        for (std::chrono::seconds quiet{0}; quiet < opening.silence; ++quiet) {
            clock += std::chrono::seconds(1);
            if (!keepWaiting()) return {StreamEnd::Stopped, 200, {}};
        }
        return opening.end;
    }
    void pause(std::chrono::milliseconds wait) override {
        pauses.push_back(wait);
        clock += wait;
    }
    std::chrono::steady_clock::time_point now() override { return clock; }

private:
    std::size_t opened_ = 0;
};

inline std::string event(const Json& state, const char* name = "latest_state_update") {
    return std::string("event: ") + name + "\ndata: " + state.dump() + "\n\n";
}

}  // namespace Pebblon::Http
