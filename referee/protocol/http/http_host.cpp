/*
 * Serves the matches' HTTP API and the live pages on the loopback address. A handler checks the
 * account where one is needed, parses the request, looks the match up by id and passes the call to
 * the `HostedMatch`, whose answer or refusal becomes JSON. Event streams work differently: the
 * library calls `feedStream` again and again, and each call waits a short slice for new states.
 * The match table and the current id are shared between request threads and the runner under one
 * mutex, while each match guards its own state. Routes are set in the constructor, before `start`,
 * and `stop` closes the matches before it ends the server.
 */
#include "referee/protocol/http/http_host.h"

#include <httplib.h>

#include <sys/socket.h>

#include <random>

#include "referee/page/live_page.h"
#include "referee/protocol/http/http_requests.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr const char* LOOPBACK_HOST = "127.0.0.1";
// Request threads: two player streams, spectators and the calls beside them.
constexpr size_t SERVER_THREADS = 24;
// How often a silent stream looks whether its client is still there.
constexpr std::chrono::milliseconds STREAM_SLICE{1000};
constexpr std::chrono::seconds STARTUP_PATIENCE{10};
constexpr std::chrono::milliseconds STARTUP_SLICE{1};
// A line that begins with a colon is a comment in the event-stream format, so clients skip it, yet
// it shows that the connection lives.
constexpr const char* PING = ": ping\n\n";
constexpr const char* JSON_TYPE = "application/json";
constexpr const char* HTML_TYPE = "text/html; charset=utf-8";

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), JSON_TYPE);
}

void refuse(httplib::Response& res, const HttpRefusal& refusal) {
    reply(res, refusal.status, Json{{"detail", refusal.detail}});
}

// The account a request proves, or the 401 it gets.
std::optional<std::string> authenticated(const httplib::Request& req, httplib::Response& res,
                                         const std::vector<Account>& accounts) {
    // A request without the header gives an empty string here, which fails the check like a
    // malformed one.
    const AuthCheck check = checkBasicAuth(req.get_header_value("Authorization"), accounts);
    if (!check.user) refuse(res, {401, Json(check.refusal)});
    return check.user;
}

// One event stream: a ping at once and after every silence of `pingEvery`,
// the states the match gives it, each as `event: NAME\ndata: JSON\n\n`.
struct StreamState {
    // Keeps the match alive for as long as the stream is open.
    std::shared_ptr<HostedMatch> match;
    std::optional<int> team;  // none for a spectator
    StreamCursor cursor;
    Clock::time_point lastOutput{};
    bool greeted = false;
};

// One call is one step of the stream, and returning false ends it. With a `pingEvery` of 5 s and
// no events, the calls after an output at 0 s wake at about 1, 2, 3 and 4 s without writing, and
// the one that reaches 5 s sends the ping and starts the count anew.
bool feedStream(StreamState& s, std::chrono::milliseconds pingEvery, httplib::DataSink& sink) {
    const auto write = [&sink](const std::string& text) { return sink.write(text.data(), text.size()); };
    // The first call writes at once instead of waiting for a state, so a client sees the stream
    // open even before the game starts.
    if (!s.greeted) {
        s.greeted = true;
        s.lastOutput = Clock::now();
        return write(PING);
    }
    const Clock::time_point pingAt = s.lastOutput + pingEvery;
    std::vector<StreamEvent> events;
    if (!s.match->nextEvents(s.cursor, s.team, std::min(pingAt, Clock::now() + STREAM_SLICE), &events)) return false;
    // The blank line ends an event. The data must stay on one line, since a line break inside it
    // would start a new field.
    for (const StreamEvent& e : events)
        if (!write(std::string("event: ") + e.name + "\ndata: " + e.data + "\n\n")) return false;
    if (!events.empty()) {
        s.lastOutput = Clock::now();
    } else if (Clock::now() >= pingAt) {
        s.lastOutput = Clock::now();
        if (!write(PING)) return false;
    }
    // Ends the stream when the client has gone, which a silent slice would otherwise not reveal.
    return sink.is_writable();
}

// For a player, the open is counted here and taken back by the releaser, which the library runs
// however the stream ends, so the two calls stay paired. The callbacks own the state jointly
// because they outlive the handler that made it.
void openStream(httplib::Response& res, std::shared_ptr<StreamState> stream, std::chrono::milliseconds pingEvery) {
    res.set_header("Cache-Control", "no-cache");
    if (stream->team) stream->match->streamOpened(*stream->team);
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream, pingEvery](size_t, httplib::DataSink& sink) { return feedStream(*stream, pingEvery, sink); },
        [stream](bool) {
            if (stream->team) stream->match->streamClosed(*stream->team);
        });
}

// stoi stops at the first character it cannot use, so the used length is compared too: `3` gives
// 3, `3x` and `-1` give none. It throws on `abc` or on a number too large for int, which also
// gives none.
std::optional<int> endFromPath(const std::string& text) {
    try {
        size_t used = 0;
        const int end = std::stoi(text, &used);
        if (used == text.size() && end >= 0) return end;
    } catch (const std::exception&) {}
    return std::nullopt;
}

}  // namespace

// Builds a random UUID: four 32-bit words fill 16 bytes, and six bits are then overwritten with
// the fixed version and variant.
std::string randomMatchId() {
    std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    // The high half becomes 4 and the low half stays random: 0xB7 turns into 0x47.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so this byte's first digit is 8, 9, a or b: 0xF3 turns into
    // 0xB3.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC's variant
    std::string id;
    constexpr char HEX[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give the groups 8-4-4-4-12, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(HEX[bytes[i] >> 4]);
        id.push_back(HEX[bytes[i] & 0x0F]);
    }
    return id;
}

HttpHost::HttpHost(HttpHostSettings settings)
    : settings_(std::move(settings)), server_(std::make_unique<httplib::Server>()) {
    // The library takes ownership of the pool. An open stream holds one of its threads until it
    // ends, and a posted shot holds one until its state is stored, so the pool size limits how
    // many of them can wait together.
    server_->new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
    // The library's default also sets SO_REUSEPORT, which would let a second
    // runner bind a pinned port beside the first and take half its clients.
    server_->set_socket_options([](socket_t sock) {
        // Lets a pinned port be bound again while connections of an earlier run are still in their
        // closing wait.
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    route();
}

HttpHost::~HttpHost() { stop(); }

// A positive port is pinned and must be free; otherwise the system picks one, and `port_` then
// holds the number `url` needs.
bool HttpHost::start(std::string* problem) {
    if (settings_.port > 0) {
        if (!server_->bind_to_port(LOOPBACK_HOST, settings_.port)) {
            *problem = "port " + std::to_string(settings_.port) + " on " + LOOPBACK_HOST +
                       " is taken by another program (or reserved to the system)";
            return false;
        }
        port_ = settings_.port;
    } else {
        port_ = server_->bind_to_any_port(LOOPBACK_HOST);
    }
    if (port_ <= 0) {
        *problem = std::string("cannot bind a port on ") + LOOPBACK_HOST;
        return false;
    }
    // The listening call blocks until the server is stopped, so it gets its own thread, which
    // `stop` joins.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Connections queue from the bind on; a stop must find the server running to end it.
    const Clock::time_point giveUp = Clock::now() + STARTUP_PATIENCE;
    while (!server_->is_running() && Clock::now() < giveUp) std::this_thread::sleep_for(STARTUP_SLICE);
    return true;
}

std::string HttpHost::url() const { return std::string("http://") + LOOPBACK_HOST + ":" + std::to_string(port_); }

std::shared_ptr<HostedMatch> HttpHost::addMatch(const MatchTerms& terms) {
    // Must come before the lock: `createMatch` takes the same mutex, which is not recursive.
    std::shared_ptr<HostedMatch> match = createMatch(terms);
    std::lock_guard lock(mutex_);
    // Only matches added here become the current one, so `/watch` stays on the runner's game when
    // clients create others.
    current_ = match->id();
    return match;
}

std::shared_ptr<HostedMatch> HttpHost::createMatch(const MatchTerms& terms) {
    auto match = std::make_shared<HostedMatch>(randomMatchId(), terms);
    std::lock_guard lock(mutex_);
    matches_[match->id()] = match;
    return match;
}

// Hands out shared ownership, so a handler can go on using the match, and block in it, after the
// lock is released.
std::shared_ptr<HostedMatch> HttpHost::match(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : it->second;
}

void HttpHost::stop() {
    {
        std::lock_guard lock(mutex_);
        // Closing comes first because it wakes the streams and posts that wait inside a match;
        // their threads must finish before the server can end.
        for (auto& [id, match] : matches_) match->close();
    }
    if (server_) server_->stop();
    // After an explicit stop the destructor calls this again and finds nothing left to join.
    if (thread_.joinable()) thread_.join();
}

void HttpHost::route() {
    httplib::Server& s = *server_;
    // The handlers keep this reference beyond the call; it names a member of the host, not a
    // local.
    const std::vector<Account>& accounts = settings_.accounts;
    // Paths nobody serves get the servers' error body too.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error replies made by the handlers too, so a body already set
        // is left alone; otherwise a refusal would lose its detail.
        if (res.body.empty()) reply(res, res.status, Json{{"detail", "Not Found"}});
    });

    s.Post("/matches", [this, &accounts](const httplib::Request& req, httplib::Response& res) {
        if (!authenticated(req, res, accounts)) return;
        HttpRefusal refusal;
        const std::optional<MatchTerms> terms = matchTermsFromBody(req.body, &refusal);
        if (!terms) return refuse(res, refusal);
        std::shared_ptr<HostedMatch> match = createMatch(*terms);
        // Called before the reply, so the owner has been told of the match by the time the client
        // learns its id.
        if (settings_.onMatchCreated) settings_.onMatchCreated(match);
        reply(res, 200, Json(match->id()));
    });

    s.Post("/store-team-config", [this, &accounts](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> user = authenticated(req, res, accounts);
        if (!user) return;
        HttpRefusal refusal;
        const std::optional<int> preferred = teamFromQuery(req.get_param_value("expected_match_team_name"), &refusal);
        if (!preferred) return refuse(res, refusal);
        const std::optional<TeamConfig> config = teamConfigFromBody(req.body, &refusal);
        if (!config) return refuse(res, refusal);
        const std::shared_ptr<HostedMatch> m = match(req.get_param_value("match_id"));
        if (!m) return refuse(res, {401, Json("Invalid match data")});
        // The slot obtained may differ from the preferred one, so the reply names the slot; a
        // negative value means `refusal` was filled.
        const int slot = m->registerTeam(*user, *preferred, *config, &refusal);
        if (slot < 0) return refuse(res, refusal);
        reply(res, 200, Json(slot == 0 ? "team0" : "team1"));
    });

    s.Get(R"(/matches/([^/]+)/stream)", [this, &accounts](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> user = authenticated(req, res, accounts);
        if (!user) return;
        const std::shared_ptr<HostedMatch> m = match(req.matches[1]);
        // None until the user has registered, so a stream opened before the team config gets the
        // same 401 as an unknown match.
        const std::optional<int> team = m ? m->teamOf(*user) : std::nullopt;
        if (!team) return refuse(res, {401, Json("Invalid match data")});
        openStream(res, std::make_shared<StreamState>(StreamState{m, team, m->newCursor(), {}, false}),
                   settings_.pingEvery);
    });

    s.Get(R"(/matches/([^/]+)/viewer)", [this](const httplib::Request& req, httplib::Response& res) {
        // Needs no account and passes no team, so a spectator's stream does not count towards the
        // start of the game.
        const std::shared_ptr<HostedMatch> m = match(req.matches[1]);
        if (!m) return refuse(res, {404, Json("Match not found.")});
        openStream(res, std::make_shared<StreamState>(StreamState{m, std::nullopt, m->newCursor(), {}, false}),
                   settings_.pingEvery);
    });

    s.Post("/shots", [this, &accounts](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> user = authenticated(req, res, accounts);
        if (!user) return;
        HttpRefusal refusal;
        const std::optional<WireShot> shot = shotFromBody(req.body, &refusal);
        if (!shot) return refuse(res, refusal);
        const std::shared_ptr<HostedMatch> m = match(req.get_param_value("match_id"));
        if (!m) return refuse(res, {404, Json("Match or state not found.")});
        // Blocks this request thread until the game loop has stored the state the shot made, or
        // the shot is refused.
        if (const std::optional<HttpRefusal> refused = m->postShot(*user, *shot)) return refuse(res, *refused);
        // An empty Json is null, so the body of a successful post is `null`.
        reply(res, 200, Json());
    });

    routeLivePages();
    s.Post(R"(/matches/([^/]+)/end-setup)", [this, &accounts](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> user = authenticated(req, res, accounts);
        if (!user) return;
        const std::shared_ptr<HostedMatch> m = match(req.matches[1]);
        // The match is looked up before the setup is parsed, so an unknown id gets 404 whatever
        // the request says.
        if (!m) return refuse(res, {404, Json("Match not found.")});
        HttpRefusal refusal;
        const std::optional<EndSetup> setup = setupFromQuery(req.get_param_value("request"), &refusal);
        if (!setup) return refuse(res, refusal);
        if (const std::optional<HttpRefusal> refused = m->postSetup(*user, *setup)) return refuse(res, *refused);
        reply(res, 200, Json());
    });

    // The read-only calls, without authentication.
    const auto readOnly = [this, &s](const std::string& pattern, auto answer) {
        // Patterns must match the whole path, so the bare match route does not catch the longer
        // ones and their order is free. `answer` is copied because the handler outlives this
        // function.
        s.Get(pattern, [this, answer](const httplib::Request& req, httplib::Response& res) {
            const std::shared_ptr<HostedMatch> m = match(req.matches[1]);
            if (!m) return refuse(res, {404, Json("Match not found.")});
            const Json body = answer(*m, req);
            // A discarded value is the answers' sign for nothing to show; they turn a missing
            // state, a missing shot or an unusable end number into it.
            if (body.is_discarded()) return refuse(res, {404, Json("Not found.")});
            reply(res, 200, body);
        });
    };
    readOnly(R"(/matches/([^/]+))", [](const HostedMatch& m, const httplib::Request&) { return m.description(); });
    readOnly(R"(/matches/([^/]+)/latest-state)", [](const HostedMatch& m, const httplib::Request&) {
        const Json state = m.latestState();
        return state.is_null() ? Json(Json::value_t::discarded) : state;
    });
    readOnly(R"(/matches/([^/]+)/score)", [](const HostedMatch& m, const httplib::Request&) {
        const Json state = m.latestState();
        // Reading a key of a constant object requires that it exists, so each stored state must
        // carry `score`.
        return state.is_null() ? Json(Json::value_t::discarded) : state["score"];
    });
    readOnly(R"(/matches/([^/]+)/ends)", [](const HostedMatch& m, const httplib::Request&) { return m.endsPlayed(); });
    readOnly(R"(/matches/([^/]+)/ends/([^/]+)/states)", [](const HostedMatch& m, const httplib::Request& req) {
        const std::optional<int> end = endFromPath(req.matches[2]);
        return end ? m.statesOfEnd(*end) : Json(Json::value_t::discarded);
    });
    readOnly(R"(/matches/([^/]+)/ends/([^/]+)/shots)", [](const HostedMatch& m, const httplib::Request& req) {
        const std::optional<int> end = endFromPath(req.matches[2]);
        return end ? m.shotsOfEnd(*end) : Json(Json::value_t::discarded);
    });
    readOnly(R"(/matches/([^/]+)/shots/latest)", [](const HostedMatch& m, const httplib::Request&) {
        const Json shot = m.latestShot();
        return shot.is_null() ? Json(Json::value_t::discarded) : shot;
    });
}

// The runner's own pages, beside the servers' API: the live view of a match
// (`/watch/{id}`), one that follows the runner's current game (`/watch`),
// and the id it follows (`GET /current-match`).
void HttpHost::routeLivePages() {
    httplib::Server& s = *server_;
    s.Get("/watch", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_content(livePage(""), HTML_TYPE);
    });
    s.Get(R"(/watch/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Checked here so that a wrong id gets an error rather than a page that follows nothing.
        if (!match(req.matches[1])) return refuse(res, {404, Json("Match not found.")});
        res.set_header("Cache-Control", "no-cache");
        res.set_content(livePage(req.matches[1]), HTML_TYPE);
    });
    s.Get("/current-match", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Empty until the runner's first `addMatch`.
        if (current_.empty()) return refuse(res, {404, Json("Match not found.")});
        // The id changes when the runner adds another match, so a cached reply could hold a page
        // on the previous game.
        res.set_header("Cache-Control", "no-cache");
        reply(res, 200, Json{{"match_id", current_}});
    });
}

}  // namespace Pebblon::Referee
