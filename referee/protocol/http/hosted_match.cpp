/*
 * Holds the shared state of one match, where request handlers and the game loop meet. One mutex
 * guards it and one condition variable announces its changes. A posted shot or set-up stays
 * pending until the game loop stores the state that answers it; that store clears it, releases the
 * waiting poster and feeds the streams. The match starts once both teams have an owner and an open
 * stream and a first state exists, whichever of these comes last.
 */
#include "referee/protocol/http/hosted_match.h"

#include <algorithm>

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;
constexpr const char* TEAM_KEYS[2] = {"team0", "team1"};
constexpr const char* REPLAYED = "state_update";
constexpr const char* LATEST = "latest_state_update";

// The newest servers describe the rule by a number; which number stands for
// which rule is not published, so the runner numbers them in the order the
// match body lists them.
int ruleNumber(RuleSet rule) {
    if (rule == RuleSet::ModifiedFgz) return 2;
    return rule == RuleSet::NoTick ? 1 : 0;
}

HttpRefusal refusal(int status, const char* detail) { return {status, Json(detail)}; }

}  // namespace

HostedMatch::HostedMatch(std::string id, MatchTerms terms) : id_(std::move(id)), terms_(std::move(terms)) {}

// A reservation only keeps other users out of the slot; the user becomes its owner through
// registerTeam().
void HostedMatch::reserve(int team, const std::string& user) {
    std::lock_guard lock(mutex_);
    reserved_[team] = user;
}

int HostedMatch::registerTeam(const std::string& user, int preferred, const TeamConfig& config, HttpRefusal* refused) {
    std::lock_guard lock(mutex_);
    int slot = -1;
    // A caller already registered gets its own slot back; else the one asked
    // for when free, else the other one.
    const auto taken = [&](int team) { return owners_[team] || (reserved_[team] && reserved_[team] != user); };
    for (int team = 0; team < 2; ++team)
        if (owners_[team] == user) slot = team;
    // A user who asks for slot 1 while it is owned gets slot 0, unless that one is owned or
    // reserved for somebody else as well.
    if (slot < 0 && !taken(preferred)) slot = preferred;
    if (slot < 0 && !taken(1 - preferred)) slot = 1 - preferred;
    if (slot < 0) {
        *refused = refusal(401, "Invalid match data");
        return -1;
    }
    owners_[slot] = user;
    // A repeated registration replaces the team's earlier settings.
    configs_[slot] = config;
    if (startable()) started_ = true, storedAt_ = Clock::now();
    changed_.notify_all();
    return slot;
}

std::optional<int> HostedMatch::teamOf(const std::string& user) const {
    std::lock_guard lock(mutex_);
    for (int team = 0; team < 2; ++team)
        if (owners_[team] == user) return team;
    return std::nullopt;
}

TeamConfig HostedMatch::config(int team) const {
    std::lock_guard lock(mutex_);
    return configs_[team];
}

// Expects the caller to hold mutex_. The test of started_ makes the start happen once: a stream
// that closes and reopens later does not restart the clock.
bool HostedMatch::startable() const {
    return !started_ && owners_[0] && owners_[1] && streams_[0] > 0 && streams_[1] > 0 && !states_.empty();
}

// The cursor takes the current drop count, so a player who reconnects after dropStreams() is not
// cut off again by the same drop.
StreamCursor HostedMatch::newCursor() const {
    std::lock_guard lock(mutex_);
    return {false, 0, drops_};
}

void HostedMatch::streamOpened(int team) {
    std::lock_guard lock(mutex_);
    // This is a count and not a flag, so a team with two streams open stays present when one of
    // them closes.
    ++streams_[team];
    // The first replay of a match restarts the clock of its opening state.
    if (startable()) started_ = true, storedAt_ = Clock::now();
    changed_.notify_all();
}

void HostedMatch::streamClosed(int team) {
    std::lock_guard lock(mutex_);
    --streams_[team];
    changed_.notify_all();
}

bool HostedMatch::replayDue(const StreamCursor& cursor, std::optional<int> team) const {
    if (cursor.replayed) return cursor.next < states_.size();
    // A player's replay comes once the opponent's stream is open too.
    return started_ && (!team || streams_[1 - *team] > 0);
}

// Waits until `until` for something to send on one stream. False means the stream is over; true
// with nothing added to `out` means the time ran out and the caller may ask again.
bool HostedMatch::nextEvents(StreamCursor& cursor, std::optional<int> team, Clock::time_point until,
                             std::vector<StreamEvent>* out) {
    std::unique_lock lock(mutex_);
    // Drops concern players only: a stream without a team ends when the match closes and not
    // before.
    const auto ended = [&] { return closed_ || (team && cursor.drops != drops_); };
    changed_.wait_until(lock, until, [&] { return ended() || replayDue(cursor, team); });
    if (ended()) return false;
    if (!replayDue(cursor, team)) return true;
    // With endStart_ at 17 and 20 states stored, a first call sends states 17 and 18 as replays
    // and 19 as the latest, and leaves the cursor at 20.
    if (!cursor.replayed) {
        // Every state of the current end, the last one as the latest.
        for (size_t i = endStart_; i < states_.size(); ++i)
            out->push_back({i + 1 == states_.size() ? LATEST : REPLAYED, states_[i].data});
        cursor.replayed = true;
    } else {
        for (size_t i = cursor.next; i < states_.size(); ++i) out->push_back({LATEST, states_[i].data});
    }
    cursor.next = states_.size();
    return true;
}

// Blocks its caller until the game loop has stored a new state or the match closes, so the thread
// that stores states must not call it. The wait gives up the mutex, which lets that store go
// ahead.
std::optional<HttpRefusal> HostedMatch::postShot(const std::string& user, const WireShot& shot) {
    std::unique_lock lock(mutex_);
    if (over_) return refusal(409, "Match already finished.");
    int team = -1;
    for (int t = 0; t < 2; ++t)
        if (owners_[t] == user) team = t;
    if (setupBy_) return refusal(409, "End setup required.");
    if (team < 0) return refusal(401, "Invalid match data");
    if (states_.empty()) return refusal(404, "Match or state not found.");
    // A pending shot refuses a second post by the same team while the first is still being played.
    if (!started_ || next_ != team || pending_) return refusal(409, "Not your turn.");
    // The arrival is stamped before the wait, because the game loop charges the clock up to this
    // moment.
    pending_ = PostedShot{team, shot, Clock::now()};
    const size_t stored = states_.size();
    changed_.notify_all();
    // The reply comes once the shot's state is stored, as the servers send it.
    changed_.wait(lock, [&] { return closed_ || states_.size() > stored; });
    return std::nullopt;
}

std::optional<HttpRefusal> HostedMatch::postSetup(const std::string& user, EndSetup setup) {
    std::unique_lock lock(mutex_);
    if (terms_.mode != GameMode::MixedDoubles) return refusal(400, "end-setup is only for mixed_doubles.");
    if (over_) return refusal(409, "Match already finished.");
    int team = -1;
    for (int t = 0; t < 2; ++t)
        if (owners_[t] == user) team = t;
    if (team < 0) return refusal(401, "Invalid match data");
    if (!setupBy_) return refusal(409, "End already started.");
    // The same scheme as for shots: one pending set-up at a time, taken only from the team the
    // last stored state named.
    if (!started_ || setupBy_ != team || pendingSetup_)
        return refusal(409, "Not your turn to setup positioned stones.");
    pendingSetup_ = setup;
    const size_t stored = states_.size();
    changed_.notify_all();
    // The reply comes once the end's set-up state is stored.
    changed_.wait(lock, [&] { return closed_ || states_.size() > stored; });
    return std::nullopt;
}

bool HostedMatch::awaitStart(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return started_ || closed_; });
    // False covers both a passed deadline and a closed match; closed() tells them apart.
    return started_ && !closed_;
}

bool HostedMatch::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool HostedMatch::configured(int team) const {
    std::lock_guard lock(mutex_);
    return owners_[team].has_value();
}

bool HostedMatch::ready(int team) const {
    std::lock_guard lock(mutex_);
    return owners_[team].has_value() && streams_[team] > 0;
}

std::optional<PostedShot> HostedMatch::awaitShot(int team, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return closed_ || (pending_ && pending_->team == team); });
    // The shot stays pending after it is handed out, and storeState() clears it. It is returned
    // even if the match closed in the meantime.
    if (pending_ && pending_->team == team) return pending_;
    return std::nullopt;
}

std::optional<EndSetup> HostedMatch::awaitSetup(int team, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return closed_ || (pendingSetup_ && setupBy_ == team); });
    // A set-up does not carry its team, so setupBy_ tells whose it is.
    if (pendingSetup_ && setupBy_ == team) return pendingSetup_;
    return std::nullopt;
}

void HostedMatch::storeState(const Json& state, int end, std::optional<int> next, bool over, const Json& shot,
                             std::optional<int> setupBy) {
    std::lock_guard lock(mutex_);
    // The first state of a new end becomes the start of the replay, so later streams do not
    // receive earlier ends. The comparison has to precede the push, which changes back().
    if (!states_.empty() && states_.back().end != end) endStart_ = states_.size();
    states_.push_back({state.dump(), state, end});
    if (!shot.is_null()) shots_.push_back({end, shot});
    next_ = next;
    over_ = over;
    // The pending input is cleared under the same lock that adds the state, so a poster who wakes
    // up can post the next shot without meeting its own old one.
    pending_.reset();
    pendingSetup_.reset();
    setupBy_ = over ? std::nullopt : setupBy;
    storedAt_ = Clock::now();
    // This matters when both teams came in before the first state. It follows the push because
    // startable() needs a stored state, and the clock was set just above.
    if (startable()) started_ = true;
    changed_.notify_all();
}

Clock::time_point HostedMatch::turnStoredAt() const {
    std::lock_guard lock(mutex_);
    return storedAt_;
}

// Closing is final, and each wait in this class tests closed_, so this call releases them all.
void HostedMatch::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool HostedMatch::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void HostedMatch::dropStreams() {
    std::lock_guard lock(mutex_);
    ++drops_;
    changed_.notify_all();
}

Json HostedMatch::description() const {
    std::lock_guard lock(mutex_);
    Json teams = Json::object();
    // A slot without an owner appears as null, as do the score and the winner below until a first
    // state is stored.
    for (int team = 0; team < 2; ++team)
        teams[TEAM_KEYS[team]] = owners_[team] ? Json{{"team_name", configs_[team].teamName}} : Json();
    return {{"match_id", id_},
            {"match_name", terms_.name},
            {"tournament", {{"tournament_name", terms_.tournament}}},
            {"game_mode", terms_.mode == GameMode::MixedDoubles ? "mixed_doubles" : "standard"},
            {"applied_rule", ruleNumber(terms_.rule)},
            {"simulator", {{"simulator_name", "fcv1"}}},
            {"time_limit", terms_.timeLimit},
            {"extra_end_time_limit", terms_.extraEndTimeLimit},
            {"standard_end_count", terms_.ends},
            {"mixed_doubles_settings",
             states_.empty() ? Json() : states_.back().json.value("mixed_doubles_settings", Json())},
            {"teams", teams},
            {"score", states_.empty() ? Json() : states_.back().json.value("score", Json())},
            {"winner_team", states_.empty() ? Json() : states_.back().json.value("winner_team", Json())}};
}

Json HostedMatch::latestState() const {
    std::lock_guard lock(mutex_);
    return states_.empty() ? Json() : states_.back().json;
}

// Comparing with the last entry is enough while the states of an end are stored next to each
// other: ends 0, 0, 1 give [0, 1].
Json HostedMatch::endsPlayed() const {
    std::lock_guard lock(mutex_);
    Json ends = Json::array();
    for (const StoredState& s : states_)
        if (ends.empty() || ends.back().get<int>() != s.end) ends.push_back(s.end);
    return ends;
}

Json HostedMatch::statesOfEnd(int end) const {
    std::lock_guard lock(mutex_);
    Json list = Json::array();
    for (const StoredState& s : states_)
        if (s.end == end) list.push_back(s.json);
    return list;
}

// An end whose opening state is stored but which has seen no shot gives an empty list.
Json HostedMatch::shotsOfEnd(int end) const {
    std::lock_guard lock(mutex_);
    Json list = Json::array();
    for (const StoredShot& s : shots_)
        if (s.end == end) list.push_back(s.json);
    return list;
}

Json HostedMatch::latestShot() const {
    std::lock_guard lock(mutex_);
    return shots_.empty() ? Json() : shots_.back().json;
}

}  // namespace Pebblon::Referee
