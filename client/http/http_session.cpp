#include "client/http/http_session.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "client/http/end_setup_choice.h"
#include "client/http/event_stream.h"
#include "client/http/http_shot.h"
#include "client/http/http_state.h"
#include "client/http/match_rules.h"
#include "physics/fcv1/fcv1_noise.h"

namespace Pebblon::Http {

namespace {

constexpr int MOVE_LOG_BYTES = 160;
// A reason is one line of the log, whatever the server sent into it.
constexpr std::size_t MOST_REASON_BYTES = 400;
// A state of a match names the end and the stones delivered: one shot each.
using TurnKey = std::pair<int, int>;

std::string percentEncoded(const std::string& text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
        }
    }
    return out;
}

// Text from the server as the log may show it: cut at `most` bytes, no
// control characters (a line end among them) that would break a log line.
std::string printable(std::string text, std::size_t most) {
    if (text.size() > most) text = text.substr(0, most) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

// The error an HTTP server put in its reply, cut short for the log.
std::string detailOf(const HttpReply& reply) {
    constexpr std::size_t MOST_LOGGED = 80;
    if (reply.status == 0) return reply.error;
    std::string detail = reply.body;
    const Json parsed = Json::parse(reply.body, nullptr, false);
    if (parsed.is_object() && parsed.contains("detail") && parsed["detail"].is_string())
        detail = parsed["detail"].get<std::string>();
    return "HTTP " + std::to_string(reply.status) + " \"" + printable(detail, MOST_LOGGED) + "\"";
}

// "12.5 s", as a limit or a clock is written in a reason.
std::string seconds(std::chrono::duration<double> wait) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", wait.count());
    return text;
}

std::string oneLine(std::string text) { return printable(std::move(text), MOST_REASON_BYTES); }

Json defaultTeamConfig(const std::string& teamName) {
    const Fcv1NoiseSettings noise;
    Json player = {{"max_velocity", noise.maxSpeed},
                   {"shot_std_dev", noise.stddevSpeed},
                   {"angle_std_dev", noise.stddevAngle},
                   {"player_name", teamName}};
    return Json{{"use_default_config", true}, {"team_name", teamName}, {"player1", player},
                {"player2", player},          {"player3", player},     {"player4", player}};
}

class Match {
public:
    Match(Transport& server, Engine& engine, const JoinOptions& options, std::ostream& log)
        : server_(server), engine_(engine), options_(options), log_(log) {}

    int run();

private:
    bool readRules();
    bool configureTeam();
    // Reads one chunk of the stream; false stops the stream.
    bool onBytes(std::string_view bytes);
    bool onState(const HttpState& state);
    bool shoot(const HttpState& state);
    // A mixed-doubles end before its set-up: called once when it is ours to choose.
    bool setUpEnd(const HttpState& state);
    bool fail(const std::string& why) {
        log_ << "pebblon: " << oneLine(why) << '\n';
        failed_ = true;
        return false;
    }
    // The next state is due within `wait`; `missed` says what it means if
    // it does not come.
    void expectStateWithin(std::chrono::duration<double> wait, std::string missed) {
        deadline_ = server_.now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
        missed_ = std::move(missed);
    }
    void expectStateAfter(const HttpState& state);
    // False, with the reason logged, once the state due has not come in time.
    bool inTime() { return !failed_ && (server_.now() <= deadline_ || fail(missed_ + seenSoFar())); }
    std::string seenSoFar() const;
    // Milliseconds the network may take for each shot still to come: the
    // slowest POST so far, charged to the clock as the servers do.
    double networkReserveMs(const HttpState& state) const;

    Transport& server_;
    Engine& engine_;
    const JoinOptions& options_;
    std::ostream& log_;
    int team_ = 0;
    bool prepared_ = false;
    bool finished_ = false;
    bool failed_ = false;
    EventStreamReader reader_;
    std::vector<StreamEvent> events_;
    std::optional<HttpState> replayed_;  // the latest state of a replay so far
    std::optional<TurnKey> lastShot_;
    std::optional<int> lastSetUpEnd_;
    GameRules rules_;  // the match's, from its description
    double slowestPostMs_ = 0.0;
    std::chrono::steady_clock::time_point deadline_{};
    std::string missed_;
    std::optional<TurnKey> lastSeen_;  // the latest state's end and stones delivered
    std::size_t otherEvents_ = 0;      // events of names this client does not read
    std::size_t comments_ = 0;         // comments (pings) of streams no longer open
};

int Match::run() {
    if (!readRules() || !configureTeam()) return 1;
    expectStateWithin(options_.firstStateWait, "no game state came within " + seconds(options_.firstStateWait) +
                                                   " of joining (the opponent may not have joined yet; "
                                                   "--first-state-wait sets the limit)");
    const std::string target = "/matches/" + percentEncoded(options_.matchId) + "/stream";
    int dropsInARow = 0;
    std::chrono::milliseconds wait = FIRST_REOPEN_WAIT;
    for (;;) {
        reader_ = EventStreamReader{};
        replayed_.reset();
        bool sawState = false;
        const StreamResult result = server_.stream(
            target,
            [&](std::string_view bytes) {
                const std::size_t before = reader_.comments();
                const bool more = onBytes(bytes);
                sawState = sawState || reader_.comments() != before || !events_.empty();
                return more;
            },
            [&] { return inTime(); });
        comments_ += reader_.comments();
        if (finished_) return 0;
        if (failed_) return 1;
        if (result.end == StreamEnd::Refused) {
            fail("the server refused the event stream: " + detailOf(HttpReply{result.status, result.error, {}, {}}));
            return 1;
        }
        if (reader_.broken()) {
            fail("the event stream broke its framing (an event past " + std::to_string(MAX_EVENT_BYTES) + " bytes)");
            return 1;
        }
        if (sawState) {  // it worked for a while: start counting afresh
            dropsInARow = 0;
            wait = FIRST_REOPEN_WAIT;
        }
        if (++dropsInARow > options_.maxReopenings) {
            fail("the event stream dropped " + std::to_string(dropsInARow) + " times in a row (" + result.error + ")");
            return 1;
        }
        log_ << "event stream dropped (" << oneLine(result.error) << "); opening it again in " << wait.count()
             << " ms\n";
        server_.pause(wait);
        wait = std::min(wait * 2, LONGEST_REOPEN_WAIT);
        if (!inTime()) return 1;
    }
}

std::string Match::seenSoFar() const {
    return "; the stream brought " + std::to_string(comments_ + reader_.comments()) + " comments (pings) and " +
           std::to_string(otherEvents_) + " events of other names in all";
}

void Match::expectStateAfter(const HttpState& state) {
    const std::chrono::duration<double> grace = options_.turnGrace;
    if (state.mixedDoubles && !state.totalShot && !state.winner) {
        expectStateWithin(grace, "no state came within " + seconds(grace) +
                                     " of the end's set-up call (--turn-grace sets the limit)");
        return;
    }
    if (!state.nextTeam) {
        expectStateWithin(
            grace, "no state came within " + seconds(grace) + " of the end's last state (--turn-grace sets the limit)");
        return;
    }
    if (*state.nextTeam == team_) {
        expectStateWithin(grace,
                          "no state came within " + seconds(grace) + " of our shot (--turn-grace sets the limit)");
        return;
    }
    // The opponent may take its whole clock, charged by the server as the
    // state was stored; a late shot is still played and makes us the winner.
    const int other = *state.nextTeam;
    const std::chrono::duration<double> clock{state.end >= state.endCount ? state.extraRemainingS[other]
                                                                          : state.remainingS[other]};
    expectStateWithin(clock + grace, std::string(TEAM_NAMES[other]) + " has not shot within its clock of " +
                                         seconds(clock) + " and a grace of " + seconds(grace) +
                                         " (the server keeps no timer, so the game would stall; "
                                         "--turn-grace sets the grace)");
}

// Before taking a slot: a match this player cannot play is left to others.
bool Match::readRules() {
    const HttpReply reply = server_.get("/matches/" + percentEncoded(options_.matchId));
    if (reply.status != 200) return fail("the server did not describe the match: " + detailOf(reply));
    const MatchRules read = rulesOfMatch(Json::parse(reply.body, nullptr, false), options_.statedRule);
    if (!read.rules) return fail(read.refusal);
    rules_ = *read.rules;
    return true;
}

bool Match::configureTeam() {
    const std::string target = "/store-team-config?match_id=" + percentEncoded(options_.matchId) +
                               "&expected_match_team_name=" + TEAM_NAMES[options_.preferredTeam];
    const HttpReply reply = server_.post(target, defaultTeamConfig(options_.teamName).dump());
    if (reply.status == 0) return fail("the server did not answer the team configuration: " + reply.error);
    if (reply.status != 200) return fail("the server refused the team configuration: " + detailOf(reply));
    const Json slot = Json::parse(reply.body, nullptr, false);
    if (slot == TEAM_NAMES[0]) team_ = 0;
    else if (slot == TEAM_NAMES[1]) team_ = 1;
    else return fail("the team configuration's reply names no team: " + detailOf(reply));
    log_ << "playing as " << TEAM_NAMES[team_] << '\n';
    return true;
}

bool Match::onBytes(std::string_view bytes) {
    events_.clear();
    if (!inTime()) return false;
    if (!reader_.feed(bytes, events_)) return false;
    for (const StreamEvent& event : events_) {
        const bool history = event.name == "state_update";
        if (!history && event.name != "latest_state_update") {
            ++otherEvents_;
            continue;
        }
        HttpState state;
        try {
            state = readHttpState(parseEventData(event.data));
        } catch (const Json::exception& e) {
            return fail(std::string("an event's data is not JSON: ") + e.what());
        } catch (const ProtocolError& e) { return fail(e.what()); }
        // A replay may come in any order among equal shot numbers: the
        // state with the most stones delivered is the current one.
        if (replayed_ && replayed_->orderKey() > state.orderKey()) state = *replayed_;
        if (history) {
            replayed_ = state;
            continue;
        }
        replayed_.reset();
        if (!onState(state)) return false;
    }
    return true;
}

bool Match::onState(const HttpState& state) {
    if (state.mixedDoubles.has_value() != (rules_.firstShot != 0))
        return fail("the match's states and its description disagree on whether it is mixed doubles");
    // Every live state moves the game on or repeats the latest: one from
    // before it is a server that lost its own game.
    const TurnKey seen{state.end, state.orderKey()};
    if (lastSeen_ && seen < *lastSeen_)
        return fail("the server's state went back from end " + std::to_string(lastSeen_->first) + " stone " +
                    std::to_string(lastSeen_->second) + " to end " + std::to_string(seen.first) + " stone " +
                    std::to_string(seen.second));
    lastSeen_ = seen;
    expectStateAfter(state);
    if (!prepared_) {
        GameProfile profile;
        profile.model = MotionModel::Fcv1;
        profile.rules = rules_;
        engine_.prepare(EngineGame{profile, Fcv1NoiseSettings{}});
        engine_.newGame();
        prepared_ = true;
    }
    if (state.winner) {
        log_ << "game result: " << TEAM_NAMES[0] << ' ' << state.points[0] << " - " << state.points[1] << ' '
             << TEAM_NAMES[1] << ", winner " << TEAM_NAMES[*state.winner] << '\n';
        finished_ = true;
        return false;
    }
    if (state.mixedDoubles && !state.totalShot) return setUpEnd(state);
    if (state.nextTeam != team_) return true;
    const TurnKey turn{state.end, *state.totalShot};
    if (lastShot_ == turn) return true;  // a replay of a state already answered
    return shoot(state);
}

double Match::networkReserveMs(const HttpState& state) const {
    const int delivered = *state.totalShot;
    const int deliveries = deliveriesPerEnd(state);
    const int ourShotsLeftInEnd = (deliveries - delivered + 1) / 2;
    const int endsAfter = state.end < state.endCount ? state.endCount - 1 - state.end : 0;
    return slowestPostMs_ * (ourShotsLeftInEnd + endsAfter * (deliveries / 2));
}

bool Match::shoot(const HttpState& state) {
    const auto started = std::chrono::steady_clock::now();
    Brumo::DecisionInput in = decisionInputOf(asServerState(state), team_, state.endCount);
    in.timeLeftMs = std::max<int64_t>(0, in.timeLeftMs - static_cast<int64_t>(networkReserveMs(state)));
    const fMoveXY<double> shot = engine_.decide(in).decode();
    const std::string target = "/shots?match_id=" + percentEncoded(options_.matchId);
    const HttpReply reply = server_.post(target, shotBody(wireShotOf(shot)).dump());
    lastShot_ = TurnKey{state.end, *state.totalShot};
    slowestPostMs_ = std::max(slowestPostMs_, reply.took.count());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    char line[MOVE_LOG_BYTES];
    std::snprintf(line, sizeof line, "move end %d shot %d: %.3f ms from state to reply, %.3f ms posting\n", state.end,
                  *state.totalShot, took.count(), reply.took.count());
    log_ << line;
    engine_.afterMove();
    expectStateAfter(state);
    if (reply.status == 200) return true;
    // Our view was stale: the next state tells whose turn it is.
    if (reply.status == 409 && detailOf(reply).find("Not your turn") != std::string::npos) return true;
    if (reply.status == 0) return fail("the server did not answer our shot: " + reply.error);
    return fail("the server refused our shot: " + detailOf(reply));
}

bool Match::setUpEnd(const HttpState& state) {
    if (state.mixedDoubles->setupTeam != team_ || lastSetUpEnd_ == state.end) return true;
    const EndSetup setup = chooseEndSetup(engine_, state, team_, log_);
    const std::string target =
        "/matches/" + percentEncoded(options_.matchId) + "/end-setup?request=" + std::string(wireName(setup));
    const HttpReply reply = server_.post(target, "");
    lastSetUpEnd_ = state.end;
    if (reply.status == 200) return true;
    // Our view was stale: the next state tells how the end was set up.
    const std::string detail = detailOf(reply);
    if (reply.status == 409 && (detail.find("End already started") != std::string::npos ||
                                detail.find("Not your turn to setup") != std::string::npos))
        return true;
    return fail("the server refused our end set-up: " + detail);
}

}  // namespace

int playHttpMatch(Transport& server, Engine& engine, const JoinOptions& options, std::ostream& log) {
    Match match(server, engine, options, log);
    return match.run();
}

}  // namespace Pebblon::Http
