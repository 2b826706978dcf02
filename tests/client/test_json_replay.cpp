// The real player process against the real servers' own record of a whole
// four-end game (tests/client/data/json-servers-game.jsonl: every message in
// order, from the server and both clients). A scripted server plays the
// server's side of the record to `pebblon connect`, as either team: the
// player must answer exactly where the record's client of that team did,
// every move a legal shot, and leave with status 0 after `game_over`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/client/fake_json_server.h"
#include "tests/client/player_binary.h"

namespace Pebblon {
namespace {

using Testing::FakeJsonServer;
using Testing::Json;
using Testing::ServerEnd;

struct Recorded {
    std::string from;  // "server", "client team0" or "client team1"
    Json message;
};

std::vector<Recorded> realGame() {
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path() / "data" / "json-servers-game.jsonl";
    std::ifstream in(file);
    std::vector<Recorded> game;
    for (std::string line; std::getline(in, line);) {
        const Json entry = Json::parse(line);
        game.push_back({entry.at("from").get<std::string>(), entry.at("message")});
    }
    return game;
}

// What is wrong with the client's `line` where the record's client sent
// `recorded`, or "" when it is a sound answer of the same kind.
std::string faultOf(const std::string& line, const Json& recorded) {
    const Json sent = Json::parse(line, nullptr, false);
    if (sent.is_discarded() || !sent.is_object()) return "not a JSON object: " + line;
    if (sent.value("cmd", "") != recorded.at("cmd"))
        return "\"" + recorded.at("cmd").get<std::string>() + "\" due: " + line;
    const std::string cmd = recorded.at("cmd");
    if (cmd == "dc_ok" && !sent.value("name", Json()).is_string()) return "no name: " + line;
    if (cmd == "ready_ok") {
        const Json order = sent.value("player_order", Json());
        std::set<int> throwers;
        if (order.is_array())
            for (const Json& p : order)
                if (p.is_number_integer()) throwers.insert(p.get<int>());
        if (!order.is_array() || order.size() != 4 || throwers != std::set<int>{0, 1, 2, 3})
            return "not an order of the four throwers: " + line;
    }
    if (cmd == "move") {
        const Json move = sent.value("move", Json());
        const Json velocity = move.is_object() ? move.value("velocity", Json()) : Json();
        const bool finite = velocity.is_object() && velocity.value("x", Json()).is_number() &&
                            velocity.value("y", Json()).is_number() && std::isfinite(velocity["x"].get<double>()) &&
                            std::isfinite(velocity["y"].get<double>());
        const Json rotation = move.is_object() ? move.value("rotation", Json()) : Json();
        if (!move.is_object() || move.value("type", "") != "shot" || !finite ||
            !(rotation == "ccw" || rotation == "cw"))
            return "not a legal shot: " + line;
    }
    return "";
}

struct Replay {
    int status = -1;   // the player's exit status, -1 if it did not exit
    int answered = 0;  // client messages of the record answered soundly
    int due = 0;       // client messages of the record for our team
    std::vector<std::string> faults;
    bool silentAfterGameOver = false;
    std::string log;
};

// Thinking is capped so the whole game takes seconds: the record's clocks
// would let the player think for over a minute.
constexpr char MOVE_CEILING_MS[] = "20";

Replay replayAs(const std::string& team) {
    const std::vector<Recorded> game = realGame();
    Replay replay;
    const FakeJsonServer server([&](ServerEnd& s) {
        for (const Recorded& r : game) {
            if (r.from == "server") {
                Json message = r.message;
                // The record keeps one is_ready; each team's copy names it.
                if (message.at("cmd") == "is_ready") message["team"] = team;
                s.sendLine(message);
            } else if (r.from == "client " + team) {
                ++replay.due;
                const std::optional<std::string> line = s.readLine();
                if (!line) {
                    replay.faults.push_back("the player closed where it was to send " + r.message.dump());
                    return;
                }
                const std::string fault = faultOf(*line, r.message);
                if (!fault.empty()) replay.faults.push_back(fault);
                else ++replay.answered;
            }
        }
        replay.silentAfterGameOver = !s.readLine().has_value();
    });

    std::FILE* errors = std::tmpfile();
    if (!errors) return replay;
    const std::string binary = Testing::playerBinary().string();
    const std::string port = server.port();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(errors), STDERR_FILENO);
        execl(binary.c_str(), "pebblon", "connect", "127.0.0.1", port.c_str(), "--max-move-ms", MOVE_CEILING_MS,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) replay.status = WEXITSTATUS(status);
    std::rewind(errors);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, errors)) > 0;) replay.log.append(chunk, n);
    std::fclose(errors);
    return replay;
}

TEST(JsonReplay, ThePlayerFollowsTheRealServersWholeGameAsEitherTeam) {
    if (!std::filesystem::exists(Testing::playerBinary()))
        GTEST_SKIP() << "the pebblon target is not built next to the tests: " << Testing::playerBinary();
    ASSERT_EQ(realGame().size(), 137u) << "the record is read from the source tree, relative to the build's tests";
    for (const std::string team : {"team0", "team1"}) {
        const Replay replay = replayAs(team);
        const std::string tail = replay.log.substr(replay.log.size() > 600 ? replay.log.size() - 600 : 0);
        EXPECT_EQ(replay.status, 0) << team << ": " << tail;
        EXPECT_EQ(replay.due, 34) << team;  // dc_ok, ready_ok and 32 moves
        EXPECT_EQ(replay.answered, replay.due) << team << ": " << (replay.faults.empty() ? "" : replay.faults[0]);
        EXPECT_TRUE(replay.silentAfterGameOver) << team;
        EXPECT_NE(replay.log.find("game result: team0 wins, reason \"score\""), std::string::npos)
            << team << ": " << tail;
    }
}

}  // namespace
}  // namespace Pebblon
