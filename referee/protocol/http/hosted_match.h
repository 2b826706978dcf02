// One match hosted on the runner's HTTP server, shared between the server's
// request threads and the game loop that plays it. The requests register
// teams, open event streams and post shots; the game loop waits for the
// start, stores every new state (which puts it on the streams) and takes
// the shot of the side to move. The servers' replies to what comes out of
// turn are made here, in their words; nothing here decides the game.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "referee/process/child_process.h"
#include "referee/protocol/http/http_shot.h"
#include "referee/rules/game_profile.h"
#include "referee/rules/mixed_doubles.h"

namespace Pebblon::Referee {

// A refusal as the servers send it: a status and `{"detail": ...}`.
struct HttpRefusal {
    int status = 400;
    nlohmann::json detail;
};

// What `POST /matches` fixes: the game, the rule, the clocks and the number of ends.
struct MatchTerms {
    GameMode mode = GameMode::Standard;
    int positionedStonesPattern = 0;  // mixed doubles
    RuleSet rule = RuleSet::Fgz;
    double timeLimit = 219.0;         // s, each team's pool for the regular ends
    double extraEndTimeLimit = 21.9;  // s, each team's pool for all extra ends
    int ends = 10;                    // `standard_end_count`
    std::string name = "pebblon-referee";
    std::string tournament = "pebblon-referee";
};

// One thrower of a team: its speed limit and its noise.
struct ThrowerNoise {
    double maxSpeed = 4.0;       // m/s
    double speedSigma = 0.0076;  // m/s
    double angleSigma = 0.0018;  // rad
};
inline constexpr int HTTP_THROWERS = 4;

struct TeamConfig {
    std::string teamName;
    bool defaults = true;  // `use_default_config`: every thrower has the default noise
    std::array<ThrowerNoise, HTTP_THROWERS> throwers{};
};

struct PostedShot {
    int team = 0;
    WireShot shot;
    Clock::time_point arrivedAt{};
};

struct StreamEvent {
    const char* name;
    std::string data;  // one line of JSON
};

// Where one event stream stands: whether it had its replay, the next state
// it has not seen, and the drops it has already obeyed.
struct StreamCursor {
    bool replayed = false;
    size_t next = 0;
    int drops = 0;
};

class HostedMatch {
public:
    HostedMatch(std::string id, MatchTerms terms);

    // The runner's own sides: `user` always gets slot `team`, as if the
    // other slot were taken whenever it asks for that one.
    void reserve(int team, const std::string& user);

    const std::string& id() const { return id_; }
    const MatchTerms& terms() const { return terms_; }

    // `POST /store-team-config`: the slot obtained, or the refusal.
    int registerTeam(const std::string& user, int preferred, const TeamConfig& config, HttpRefusal* refusal);
    std::optional<int> teamOf(const std::string& user) const;
    TeamConfig config(int team) const;

    // Where a new stream starts: before its replay, past the drops made so far.
    StreamCursor newCursor() const;
    // A player's stream opens or closes; a spectator's does not count.
    void streamOpened(int team);
    void streamClosed(int team);
    // The events due to a stream, waiting until `until` for one; none when
    // it is time for a ping. False when the stream must end (dropped by the
    // test hook, or the match closes). `team` is none for a spectator.
    bool nextEvents(StreamCursor& cursor, std::optional<int> team, Clock::time_point until,
                    std::vector<StreamEvent>* out);

    // `POST /shots` by `user`: nothing once the shot is played and its state
    // stored (the reply comes then, as the servers send it), else the refusal.
    std::optional<HttpRefusal> postShot(const std::string& user, const WireShot& shot);
    // `POST /matches/{id}/end-setup` by `user`: nothing once the setup is
    // made and its state stored, else the refusal.
    std::optional<HttpRefusal> postSetup(const std::string& user, EndSetup setup);

    // The game loop's side. Both teams configured and both streams open
    // (true), or `deadline` passed or the match closed (false).
    bool awaitStart(Clock::time_point deadline);
    bool started() const;
    bool configured(int team) const;
    // Configured, with a stream open.
    bool ready(int team) const;
    // The shot `team` posts before `deadline`; none when it did not.
    std::optional<PostedShot> awaitShot(int team, Clock::time_point deadline);
    // The setup `team` posts before `deadline`; none when it did not.
    std::optional<EndSetup> awaitSetup(int team, Clock::time_point deadline);
    // Stores a state: the streams get it, the posted shot or setup it answers
    // gets its reply. `next` is the team to move (none after an end or the
    // game), `end` its end; the state's time is taken now. `shot` is the shot
    // that made it, kept for the read-only calls. `setupBy`: the team whose
    // setup the state awaits (mixed doubles).
    void storeState(const nlohmann::json& state, int end, std::optional<int> next, bool over,
                    const nlohmann::json& shot = nullptr, std::optional<int> setupBy = std::nullopt);
    // When the state that gave the turn to move was stored (the first
    // replay's moment for the opening state).
    Clock::time_point turnStoredAt() const;
    // Ends every stream and wakes every waiter; for the end of the game's hosting.
    void close();
    bool closed() const;
    // A test hook: every open player stream is ended; clients must open it again.
    void dropStreams();

    // The read-only calls.
    nlohmann::json description() const;
    nlohmann::json latestState() const;
    nlohmann::json endsPlayed() const;
    nlohmann::json statesOfEnd(int end) const;
    nlohmann::json shotsOfEnd(int end) const;
    nlohmann::json latestShot() const;

private:
    struct StoredState {
        std::string data;  // the state as one line of JSON
        nlohmann::json json;
        int end = 0;
    };
    struct StoredShot {
        int end = 0;
        nlohmann::json json;
    };
    bool startable() const;  // under the lock
    bool replayDue(const StreamCursor& cursor, std::optional<int> team) const;

    const std::string id_;
    const MatchTerms terms_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::optional<std::string>, 2> owners_;
    std::array<std::optional<std::string>, 2> reserved_;
    std::array<TeamConfig, 2> configs_{};
    std::array<int, 2> streams_{};
    bool started_ = false;
    bool over_ = false;
    bool closed_ = false;
    int drops_ = 0;
    std::vector<StoredState> states_;
    size_t endStart_ = 0;  // the first state of the current end
    std::optional<int> next_;
    Clock::time_point storedAt_{};
    std::optional<PostedShot> pending_;
    std::optional<int> setupBy_;  // the team whose end setup the latest state awaits
    std::optional<EndSetup> pendingSetup_;
    std::vector<StoredShot> shots_;
};

}  // namespace Pebblon::Referee
