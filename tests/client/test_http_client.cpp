// The HTTP servers' client: the event-stream framing, the state under both
// revisions' names, the shot on the wire, and whole matches played against
// scripted servers (a real server's record of a game among them).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/http/event_stream.h"
#include "client/http/http_session.h"
#include "client/http/http_shot.h"
#include "client/http/http_state.h"
#include "client/http/match_rules.h"
#include "physics/fcv1/fcv1_frame.h"
#include "tests/client/http_scripted_server.h"
#include "tests/client/loop_harness.h"

namespace Pebblon::Http {
namespace {

// The angle tests measure against PI / 2, which is straight down the sheet: angles are taken from
// the +x axis.
constexpr double PI = 3.14159265358979323846;

// Feeds the chunks in order to one reader, so a line or event cut by a chunk's end is completed by
// the next one. The reader is the caller's, which lets a test ask it for its comment count
// afterwards.
std::vector<StreamEvent> eventsOf(const std::vector<std::string>& chunks, EventStreamReader& reader) {
    std::vector<StreamEvent> events;
    for (const std::string& chunk : chunks) reader.feed(chunk, events);
    return events;
}

// Each case runs the same framing check on a new reader: the chunks go in as listed, and the
// events dispatched must match in number, order, name and data.
TEST(HttpEventStream, FramesEventsWhateverTheChunksAndLineEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::pair<std::string, std::string>> events;
        // Expected count of comment lines, which the reader tallies without dispatching an event
        // for them.
        std::size_t comments;
    };
    // In the split case "ent: x\r" ends a chunk and "\ndata:" opens the next. The \r already ended
    // the line, so that \n must be swallowed as the rest of one CRLF; taken as a line end of its
    // own it would be a blank line, which closes the event before its data and loses the name x.
    // The final "\r\n" is the true blank line, and one event comes out.
    const std::vector<Case> cases = {
        {"one event, LF",
         {"event: latest_state_update\ndata: {\"a\":1}\n\n"},
         {{"latest_state_update", "{\"a\":1}"}},
         0},
        {"CRLF and CR", {"event: x\r\ndata: 1\r\n\r\nevent: y\rdata: 2\r\r"}, {{"x", "1"}, {"y", "2"}}, 0},
        {"split anywhere, a CRLF across chunks", {"ev", "ent: x\r", "\ndata:", " 1\r", "\n", "\r\n"}, {{"x", "1"}}, 0},
        {"pings are comments", {": ping\n\n: ping\n\nevent: x\ndata: 1\n\n"}, {{"x", "1"}}, 2},
        {"data lines joined, id and retry ignored",
         {"id: 7\nretry: 10\ndata: a\ndata: b\n\n"},
         {{"message", "a\nb"}},
         0},
        {"no data: nothing dispatched", {"event: x\n\n"}, {}, 0},
        {"an event without its blank line is not dispatched yet", {"event: x\ndata: 1\n"}, {}, 0},
        {"no space after the colon", {"event:x\ndata:1\n\n"}, {{"x", "1"}}, 0},
    };
    for (const Case& c : cases) {
        EventStreamReader reader;
        const std::vector<StreamEvent> events = eventsOf(c.chunks, reader);
        // Fatal on a mismatch, because the loop below indexes the expected events by the number
        // received.
        ASSERT_EQ(events.size(), c.events.size()) << c.what;
        for (std::size_t k = 0; k < events.size(); ++k) {
            EXPECT_EQ(events[k].name, c.events[k].first) << c.what;
            EXPECT_EQ(events[k].data, c.events[k].second) << c.what;
        }
        EXPECT_EQ(reader.comments(), c.comments) << c.what;
    }
}

// An event's data grows without ever meeting a line end, so only the size limit can stop the
// reader from buffering it.
TEST(HttpEventStream, AnEventPastTheLimitBreaksTheStream) {
    EventStreamReader reader;
    std::vector<StreamEvent> events;
    // One MiB of plain text with no line end in it: every chunk lengthens the same data line.
    const std::string chunk(1 << 20, 'x');
    EXPECT_TRUE(reader.feed("data: ", events));
    bool open = true;
    // The bound lets through more than MAX_EVENT_BYTES in total and then gives up, so a reader
    // that never breaks fails the next expectation instead of looping forever.
    for (std::size_t sent = 0; open && sent <= MAX_EVENT_BYTES + chunk.size(); sent += chunk.size())
        open = reader.feed(chunk, events);
    EXPECT_FALSE(open);
    EXPECT_TRUE(reader.broken());
    // A blank line would normally dispatch the pending event. A broken reader stays broken: it
    // refuses the bytes, and the oversized event does not come out late.
    EXPECT_FALSE(reader.feed("\n\n", events));
    EXPECT_TRUE(events.empty());
}

// Runs the same expectations over both revisions' field names, then follows the state through
// asServerState and decisionInputOf to what the engine is given.
TEST(HttpState, ReadsBothRevisionsAndFollowsTheTurnNotTheScore) {
    for (const bool newest : {true, false}) {
        Json data = stateJson(newest, 1, 5, "team1");
        // Only team1's second stone is moved into play. A stone at an index other than 0, and of
        // the second team, shows up a mix-up of team and stone order in the slots checked below.
        data["stone_coordinate"]["data"]["team1"][1] = {{"x", 0.5}, {"y", 38.0}};
        const HttpState s = readHttpState(data);
        EXPECT_EQ(s.endCount, 2);
        EXPECT_EQ(s.points[0], 1);
        EXPECT_EQ(s.points[1], 2);
        EXPECT_FALSE(s.winner);
        EXPECT_FALSE(s.mixedDoubles);
        EXPECT_FALSE(s.stones[0][0]) << "(0, 0) is a stone not in play";
        // Fatal if the stone is absent, since the checks on the model's slot 3 below depend on it.
        ASSERT_TRUE(s.stones[1][1]);
        const ServerState server = asServerState(s);
        // Shot 5 is odd: the team whose turn it is throws last.
        EXPECT_EQ(server.hammer, 1);
        EXPECT_EQ(server.shot, 5);
        const Brumo::DecisionInput in = decisionInputOf(server, 1, s.endCount);
        // The clock is handed on in whole milliseconds: 150.25 s becomes 150250.
        EXPECT_EQ(in.timeLeftMs, 150250);
        // team0's points less team1's: 1 - 2 = -1.
        EXPECT_EQ(in.scoreBalance, -1);
        // team1's second stone is colour 1's, slot 2 * 1 + 1, in the model's frame.
        EXPECT_TRUE(in.stone.present[3]);
        // The model measures y from the tee, so the wire's 38.0 is shifted by FCV1_TEE_Y.
        EXPECT_NEAR(in.stone.at[3].y, 38.0 - FCV1_TEE_Y, 1e-12);
    }
    // The same turn with the hammer the other way: an even shot goes to the
    // team without it.
    EXPECT_EQ(asServerState(readHttpState(stateJson(true, 0, 4, "team1"))).hammer, 0);
    // An extra end decides on half the extra-end pool, which no end refills.
    EXPECT_DOUBLE_EQ(clockForDecision(readHttpState(stateJson(true, 2, 0, "team0")), 0), 30.0);
    // With all 16 stones thrown and no team to throw next, the named winner is what marks the game
    // as finished; the states in the loop above name none.
    EXPECT_TRUE(readHttpState(stateJson(true, 1, 16, nullptr, "team1")).winner);
}

// Every case starts from a state that is otherwise playable and spoils one thing, so a refusal can
// only come from that change.
TEST(HttpState, RefusesStatesThatCannotBePlayed) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    // The stone count and the turn are judged together: 16 thrown with a turn still given asks for
    // a seventeenth stone and is refused, while 16 with a null turn is how the later tests write a
    // finished end.
    const std::vector<Case> cases = {
        {"no end number", [](Json& s) { s.erase("end_number"); }},
        {"neither shot number's name", [](Json& s) { s.erase("team_shot_number"); }},
        {"a turn without a shot count", [](Json& s) { s["total_shot_number"] = nullptr; }},
        {"a seventeenth stone", [](Json& s) { s["total_shot_number"] = 16; }},
        {"nine stones a team",
         [](Json& s) {
             // The added stone lies at (1, 1), within the sheet, so it is the length of the list
             // that has to be refused and not the position.
             s["stone_coordinate"]["data"]["team0"].push_back({{"x", 1}, {"y", 1}});
         }},
        {"a team that is not one", [](Json& s) { s["next_shot_team"] = "team2"; }},
        {"score lists of two lengths", [](Json& s) { s["score"]["team1"].push_back(0); }},
        {"a clock that is not a number", [](Json& s) { s["first_team_remaining_time"] = "soon"; }},
        // Absurd values: none may reach the search.
        {"a stone a light year away",
         [](Json& s) {
             // 1e308 is a finite double: a check for infinity or NaN alone would let it through,
             // so the coordinate needs a real range.
             s["stone_coordinate"]["data"]["team1"][0] = {{"x", 1e308}, {"y", 38}};
         }},
        {"a stone behind the hack",
         [](Json& s) {
             s["stone_coordinate"]["data"]["team0"][2] = {{"x", 0.1}, {"y", -3}};
         }},
        {"a stone past the side line",
         [](Json& s) {
             // Just outside: x = -2.375 is still accepted further down, and -2.5 is not.
             s["stone_coordinate"]["data"]["team0"][0] = {{"x", -2.5}, {"y", 38}};
         }},
        {"a stone far past the back line",
         [](Json& s) {
             // Here x is in order, so y needs an upper bound of its own besides the lower one
             // tried with -3.
             s["stone_coordinate"]["data"]["team0"][0] = {{"x", 0}, {"y", 1e308}};
         }},
        {"a team shot number past the stones", [](Json& s) { s["team_shot_number"] = 9; }},
        {"a negative team shot number", [](Json& s) { s["team_shot_number"] = -1; }},
        {"a team shot number that is text", [](Json& s) { s["team_shot_number"] = "one"; }},
        {"a clock of 1e308 s", [](Json& s) { s["second_team_remaining_time"] = 1e308; }},
        {"an extra-end clock of a year", [](Json& s) { s["first_team_extra_end_remaining_time"] = 3.2e7; }},
        {"a negative stone count", [](Json& s) { s["total_shot_number"] = -1; }},
        {"an end number past any game", [](Json& s) { s["end_number"] = 1000000; }},
        {"a negative end number", [](Json& s) { s["end_number"] = -1; }},
        {"a score list of a million ends",
         [](Json& s) {
             s["score"]["team0"] = Json::array();
             for (int k = 0; k < 1000000; ++k) s["score"]["team0"].push_back(0);
             // Both lists grow alike, so comparing their lengths finds nothing wrong; the number
             // of ends itself has to be bounded.
             s["score"]["team1"] = s["score"]["team0"];
         }},
        {"an end's points past the stones", [](Json& s) { s["score"]["team0"][0] = 1e9; }},
        {"a turn given to a number", [](Json& s) { s["next_shot_team"] = 1; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no spoiled value carries over into the next.
        Json data = stateJson(true, 0, 2, "team0");
        c.spoil(data);
        // The exception must be a ProtocolError. A value of the wrong JSON type, such as the clock
        // "soon", therefore has to be reported as one too, and not escape as the JSON library's
        // type error.
        EXPECT_THROW(readHttpState(data), ProtocolError) << c.what;
    }
    // A spent pool is 0 on the servers: one below reads as spent.
    Json overdrawn = stateJson(true, 0, 2, "team0");
    // The two directions differ: 1e308 s is refused above, but a clock below zero is clamped to 0
    // however far below it lies.
    overdrawn["first_team_remaining_time"] = -1e308;
    EXPECT_EQ(readHttpState(overdrawn).remainingS[0], 0.0);
    // The sheet's edges still hold a stone.
    Json edges = stateJson(true, 0, 2, "team0");
    // The two stones between them try both side limits and both ends of y with values that must
    // still pass, so tightening the range too far fails here.
    edges["stone_coordinate"]["data"]["team0"][0] = {{"x", -2.375}, {"y", 40.3}};
    edges["stone_coordinate"]["data"]["team1"][0] = {{"x", 2.2}, {"y", 0.5}};
    EXPECT_NO_THROW(readHttpState(edges));
}

// The count of values is checked during the parse, before a whole document has been built;
// readHttpState's own checks would come only after that memory was spent.
TEST(HttpState, RefusesDataOfMoreValuesThanAnyStateWhileParsingIt) {
    const std::string state = stateJson(true, 0, 2, "team0").dump();
    // An ordinary state must stay well under the limit and survive the trip through text.
    EXPECT_NO_THROW(readHttpState(parseEventData(state)));
    // A score list of a million ends: 3 MB of text, far more parsed.
    std::string huge = R"({"score": {"team0": [0)";
    for (int k = 1; k < 1000000; ++k) huge += ",0";
    // Closes the list and both objects, so the text is well-formed JSON and its size is the only
    // ground for refusing it.
    huge += "]}}";
    // Caught by hand instead of with EXPECT_THROW because the message matters: it has to name the
    // limit on values.
    try {
        parseEventData(huge);
        ADD_FAILURE() << "a million values parsed";
    } catch (const ProtocolError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 65536 JSON values"), std::string::npos) << e.what();
    }
    // Broken syntax surfaces as the JSON library's exception, so a caller of parseEventData has to
    // handle that as well as ProtocolError.
    EXPECT_THROW(parseEventData("{oops"), Json::exception);
}

// Turns a model shot, given as x and y velocity with a ccw flag, into the wire's speed, angle and
// signed spin. Both signs of spin are tried, since a flipped sign would curl every shot the wrong
// way.
TEST(HttpShot, SpeedAngleAndSpinSignAsTheServersTakeThem) {
    // Straight down the sheet at 2.4 m/s, curling to +x (cw): positive spin.
    const WireShot straight = wireShotOf(fcv1ShotToModel(0.0, 2.4, false));
    EXPECT_NEAR(straight.translationalVelocity, 2.4, 1e-12);
    // No x component, so the angle is exactly a quarter turn from +x.
    EXPECT_NEAR(straight.shotAngle, PI / 2, 1e-12);
    EXPECT_GT(straight.angularVelocity, 0.0);
    // Aimed to the left (-x), curling to -x (ccw): angle past pi / 2, negative spin.
    const WireShot left = wireShotOf(fcv1ShotToModel(-0.1, 2.4, true));
    EXPECT_GT(left.shotAngle, PI / 2);
    // Speed times cosine of the angle must give back the x velocity. For (-0.1, 2.4) the speed is
    // about 2.402 and the angle about PI / 2 + 0.0416, whose cosine is about -0.0416; the product
    // is -0.1.
    EXPECT_NEAR(left.translationalVelocity * std::cos(left.shotAngle), -0.1, 1e-12);
    EXPECT_LT(left.angularVelocity, 0.0);
    EXPECT_NE(left.angularVelocity, 0.0);
}

// The lines of a recorded conversation.
std::vector<Json> recordLines(const std::string& name) {
    // Looked up beside this source file through __FILE__, so the record has to stay in the data
    // directory next to it.
    const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / name;
    std::ifstream in(path);
    std::vector<Json> lines;
    // One JSON document a line. Blank lines are skipped, and a line that does not parse throws and
    // fails the test.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    // A file that cannot be opened yields no lines at all, so this is also the check that the
    // record exists. It is not fatal: the caller still gets the empty list.
    EXPECT_FALSE(lines.empty()) << "no record at " << path;
    return lines;
}

// Writes a recorded event back in the stream's framing. dump() without an indent puts the JSON on
// a single line, so one data field holds it; the blank line at the end is what makes the reader
// dispatch it.
std::string frame(const Json& event) {
    return "event: " + event["event"].get<std::string>() + "\ndata: " + event["data"].dump() + "\n\n";
}

// Plays the server's side of a recorded conversation: the team
// configuration's reply as recorded, every stream line in order, and each
// recorded shot only once the client has posted one of its own.
class RecordedServer final : public Transport {
public:
    RecordedServer(std::vector<Json> lines, Json match) : lines_(std::move(lines)), match_(std::move(match)) {}

    // The record holds no description of the match: the test gives it.
    HttpReply get(const std::string& target) override {
        gets.push_back(target);
        return {200, match_.dump(), {}, {}};
    }

    HttpReply post(const std::string& target, const std::string& body) override {
        // Stored parsed, so the tests can read the body's fields; a body that is not JSON throws
        // here.
        posts.push_back({target, Json::parse(body)});
        HttpReply reply;
        for (const Json& line : lines_)
            if (line["kind"] == "http" && target.rfind(line["path"].get<std::string>(), 0) == 0) {
                reply.status = line["status"];
                reply.body = line["reply"];
                return reply;
            }
        reply.status = 404;
        return reply;
    }

    // Replays from the first line each time it is called. The second callback is ignored, since
    // the replay never waits and so has no pause in which to ask it anything.
    StreamResult stream(const std::string& target, const std::function<bool(std::string_view)>& sink,
                        const std::function<bool()>&) override {
        streamTargets.push_back(target);
        // The number of shot lines passed so far in the record. It is compared with the client's
        // total, which lives in posts and outlasts a reopening.
        std::size_t shotsDue = 0;
        for (const Json& line : lines_) {
            if (line["kind"] == "http" && line["path"] == "/shots") {
                ++shotsDue;
                // At the n-th recorded shot the client must already have posted n. The replay does
                // not wait for it, so the shot has to be posted before the sink call that
                // delivered the turn returns; otherwise the stream drops with this reason.
                if (shotCount() < shotsDue) return {StreamEnd::Dropped, 200, "the client did not shoot on its turn"};
            }
            std::string bytes;
            // Lines of kind "http" leave bytes empty and put nothing on the stream; they only
            // count shots above or answer posts.
            if (line["kind"] == "sse_comment") bytes = line["text"].get<std::string>() + "\n\n";
            if (line["kind"] == "sse_event") bytes = frame(line);
            // A false from the sink means the client wants no more, which is reported as Stopped
            // and not as a drop that would call for a reopening.
            if (!bytes.empty() && !sink(bytes)) return {StreamEnd::Stopped, 200, {}};
        }
        return {StreamEnd::Dropped, 200, "end of the record"};
    }

    void pause(std::chrono::milliseconds) override {}
    // The record is replayed at once: no deadline passes.
    std::chrono::steady_clock::time_point now() override { return {}; }

    // Counts the posts whose target begins with /shots; the team configuration is kept in the same
    // list and must not be counted.
    std::size_t shotCount() const {
        std::size_t n = 0;
        for (const auto& p : posts) n += p.first.rfind("/shots", 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::pair<std::string, Json>> posts;
    std::vector<std::string> gets;
    std::vector<std::string> streamTargets;

private:
    std::vector<Json> lines_;
    Json match_;
};

TEST(HttpMatch, PlaysARealServersRecordedGameToItsResult) {
    // The recorded game was made with the older revision's `five_rock_rule`
    // (the data's README); its description, as that revision writes it.
    RecordedServer server(recordLines("http-standard-2-ends-team0.jsonl"),
                          Json{{"applied_rule", "five_rock_rule"}, {"game_mode", "standard"}});
    Testing::EngineRecorder engine;
    // The engine answers every turn with this one move, so the shots differ from those of the
    // recorded game. That does no harm: the server's states come from the record whatever is
    // thrown.
    engine.moveWord = MoveXY::fromShotIndices(fcv1ShotToModel(0.0, 2.4, true)).word;
    std::ostringstream log;
    const int status = playHttpMatch(server, engine, JoinOptions{"01a28626-549f-72a8-b06e-1d40fa108e8e"}, log);
    EXPECT_EQ(status, 0) << log.str();
    EXPECT_NE(log.str().find("game result: team0 0 - 4 team1, winner team1"), std::string::npos) << log.str();
    // The engine is prepared once for the whole game, not once an end or a turn.
    EXPECT_EQ(engine.prepared, 1);
    EXPECT_EQ(server.gets, std::vector<std::string>{"/matches/01a28626-549f-72a8-b06e-1d40fa108e8e"});
    EXPECT_EQ(engine.game.profile.model, MotionModel::Fcv1);
    EXPECT_EQ(engine.game.profile.rules.protection, ProtectionRule::EveryGuard);
    EXPECT_EQ(engine.game.profile.rules.protectedStones, 5);
    EXPECT_EQ(engine.game.profile.rules.removal.side, HTTP_SIDE_LIMIT);
    // Two ends of eight stones for our team. Fatal here and on the next line, because entry 8 is
    // read below.
    ASSERT_EQ(server.shotCount(), 16u);
    ASSERT_EQ(engine.inputsAtGo.size(), 16u);
    for (std::size_t k = 0; k < engine.inputsAtGo.size(); ++k) {
        const Brumo::DecisionInput& in = engine.inputsAtGo[k];
        // Our team throws first, so it has the even shots: k = 9 is its second turn in the second
        // end, shot 2 * (9 % 8) = 2 of end 9 / 8 = 1.
        EXPECT_EQ(in.shot, static_cast<int>(2 * (k % 8))) << k;
        EXPECT_EQ(in.end, static_cast<int>(k / 8)) << k;
        EXPECT_EQ(in.numEnds, 2);
        // team0 threw first in both ends (team1 scored end 0 and kept the hammer).
        EXPECT_EQ(in.hammer0, 0) << k;
        EXPECT_GT(in.timeLeftMs, 290000);
        EXPECT_LE(in.timeLeftMs, 300000);
    }
    // Entry 8 is the first decision of the second end. team1 leads by the two points of the first
    // end, hence 0 - 2.
    EXPECT_EQ(engine.inputsAtGo[8].scoreBalance, -2);
    for (const auto& [target, body] : server.posts) {
        // The configuration post has none of a shot's fields, so it is passed over.
        if (target.rfind("/shots", 0) != 0) continue;
        EXPECT_EQ(target, "/shots?match_id=01a28626-549f-72a8-b06e-1d40fa108e8e");
        // The tolerances are wider than the 1e-12 of the direct conversion because this shot has
        // been packed into a move word and unpacked again.
        EXPECT_NEAR(body["translational_velocity"].get<double>(), 2.4, 2e-5);
        EXPECT_NEAR(body["shot_angle"].get<double>(), PI / 2, 1e-4);
        EXPECT_LT(body["angular_velocity"].get<double>(), 0.0);  // ccw on the wire
    }
    // The configuration has to be the first post, before any shot.
    EXPECT_EQ(server.posts.front().first,
              "/store-team-config?match_id=01a28626-549f-72a8-b06e-1d40fa108e8e&expected_match_team_name=team0");
    // A single opening: the result was reached without the stream being opened again.
    EXPECT_EQ(server.streamTargets, std::vector<std::string>{"/matches/01a28626-549f-72a8-b06e-1d40fa108e8e/stream"});
}

// Plays a match against `server` and expects status 1 with `reason` logged.
void expectMatchEndsWith(ScriptedServer& server, const char* what, const char* reason) {
    // The server is the caller's, which lets it look at the posts and the clock after the match.
    // The checks are not fatal, so one failing case does not hide those after it.
    Testing::EngineRecorder engine;
    std::ostringstream log;
    EXPECT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 1) << what;
    EXPECT_NE(log.str().find(reason), std::string::npos) << what << ": " << log.str();
}

// In the scripted matches team1 is ours. The same turn arrives twice across a reopening, and the
// client must recognise it and not post a second shot.
TEST(HttpMatch, ReopensADroppedStreamWithBackoffAndNeverShootsTwiceForOneState) {
    ScriptedServer server;
    const StreamResult dropped{StreamEnd::Dropped, 200, "timed out"};
    // Our turn, then the stream drops; the replay after the reopening shows
    // the same state again before the game goes on.
    server.openings.push_back({{": ping\n\n", event(stateJson(true, 0, 1, "team1"))}, dropped});
    // This opening brings nothing before it drops, so the wait after it doubles instead of
    // starting over.
    server.openings.push_back({{}, dropped});
    server.openings.push_back(
        {{event(stateJson(true, 0, 0, "team0"), "state_update"), event(stateJson(true, 0, 1, "team1")),
          event(stateJson(true, 0, 2, "team0")), event(stateJson(true, 1, 16, nullptr, "team1"))},
         dropped});
    Testing::EngineRecorder engine;
    std::ostringstream log;
    EXPECT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 0) << log.str();
    // One decision in all: the repeated state did not set the engine thinking again either.
    EXPECT_EQ(engine.inputsAtGo.size(), 1u);
    EXPECT_EQ(server.posts.size(), 2u);  // the configuration once, one shot
    EXPECT_EQ(server.pauses, (std::vector<std::chrono::milliseconds>{FIRST_REOPEN_WAIT, FIRST_REOPEN_WAIT * 2}));
}

// Each case makes a different step of joining or playing fail. The status is 1 throughout, so the
// logged reason is what tells the cases apart.
TEST(HttpMatch, EndsWithStatusOneAndAReasonWhenTheMatchCannotBePlayed) {
    struct Case {
        const char* what;
        std::function<void(ScriptedServer&)> script;
        const char* reason;
    };
    const StreamResult dropped{StreamEnd::Dropped, 0, "connection refused"};
    // Neither a shot nor a turn is given, only the mixed-doubles settings, so the conflict with
    // the standard match description is what ends the match.
    Json mixed = stateJson(true, 0, nullptr, nullptr);
    mixed["mixed_doubles_settings"] = {{"end_setup_team", "team1"}};
    const std::vector<Case> cases = {
        {"configuration refused",
         [](ScriptedServer& s) {
             s.configReply = {401, "{\"detail\":\"Invalid password\"}", {}, {}};
         },
         "the server refused the team configuration: HTTP 401 \"Invalid password\""},
        {"stream refused",
         [](ScriptedServer& s) {
             s.openings.push_back({{}, {StreamEnd::Refused, 401, "Invalid match data"}});
         },
         "the server refused the event stream: HTTP 401"},
        {"never comes back", [](ScriptedServer&) {}, "the event stream dropped 9 times in a row"},
        {"a mixed-doubles state in a standard match",
         [&](ScriptedServer& s) {
             s.openings.push_back({{event(mixed)}, dropped});
         },
         "disagree on whether it is mixed doubles"},
        {"data that is not JSON",
         [&](ScriptedServer& s) {
             // The event itself is framed properly and is dispatched; only its data fails to
             // parse, which has to end the match with a reason and not with an uncaught exception.
             s.openings.push_back({{"event: latest_state_update\ndata: {oops\n\n"}, dropped});
         },
         "an event's data is not JSON"},
        {"description refused",
         [](ScriptedServer& s) {
             s.matchReply = {404, "{\"detail\":\"Match not found.\"}", {}, {}};
         },
         "the server did not describe the match: HTTP 404 \"Match not found.\""},
        {"a rule this player does not know",
         [](ScriptedServer& s) { s.matchReply.body = R"({"applied_rule": "curling_rule", "game_mode": "standard"})"; },
         "the match's rule \"curling_rule\" is not one this player plays"},
        {"a rule by number only, none stated",
         [](ScriptedServer& s) { s.matchReply.body = R"({"applied_rule": 1, "game_mode": "standard"})"; },
         "give it with --rule"},
        {"shot refused",
         [&](ScriptedServer& s) {
             // A 409 is not always fatal. "Match already finished." ends the match here, while
             // "Not your turn." in AStaleTurnIsNotAFault does not, so the client has to go by the
             // detail as well as the status.
             s.shotReply = {409, "{\"detail\":\"Match already finished.\"}", {}, {}};
             s.openings.push_back({{event(stateJson(true, 0, 1, "team1"))}, dropped});
         },
         "the server refused our shot: HTTP 409 \"Match already finished.\""},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        c.script(server);
        expectMatchEndsWith(server, c.what, c.reason);
        // A match refused for its description is refused before taking a slot.
        const HttpReply playable = ScriptedServer{}.matchReply;
        // Comparing with a fresh server's reply picks out the cases that altered the description.
        // The other cases get as far as posting, so the check does not apply to them.
        if (server.matchReply.status != playable.status || server.matchReply.body != playable.body) {
            EXPECT_TRUE(server.posts.empty()) << c.what;
        }
    }
}

// The match's description and the rule stated by the user are weighed together: a known name
// decides, a number needs the statement, and a contradiction between the two is refused.
TEST(HttpMatchRules, ReadsTheRuleUnderEitherRevisionsNameAndRefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        Json match;
        std::optional<ProtectionRule> stated;
        std::optional<ProtectionRule> played;  // nothing: refused
        const char* reason;
    };
    const auto EVERY_GUARD = ProtectionRule::EveryGuard;
    const auto CENTRE_LINE = ProtectionRule::CentreLine;
    // A case with an empty `played` expects a refusal that contains `reason`; in the cases that
    // are played the reason is left empty and not looked at.
    const std::vector<Case> cases = {
        {"newest fgz", {{"applied_rule", "fgz_rule"}, {"game_mode", "standard"}}, {}, EVERY_GUARD, ""},
        {"older fgz", {{"applied_rule", "five_rock_rule"}}, {}, EVERY_GUARD, ""},
        {"no tick", {{"applied_rule", "no_tick_rule"}}, {}, CENTRE_LINE, ""},
        {"named and stated alike", {{"applied_rule", "no_tick_rule"}}, CENTRE_LINE, CENTRE_LINE, ""},
        {"by number, stated", {{"applied_rule", 2}}, CENTRE_LINE, CENTRE_LINE, ""},
        {"mixed doubles' rule in a standard game",
         {{"applied_rule", "modified_fgz_rule"}, {"game_mode", "standard"}},
         {},
         {},
         "is mixed doubles' but its game mode is \"standard\""},
        {"mixed doubles stated for a standard game",
         {{"applied_rule", 1}},
         ProtectionRule::EveryStone,
         {},
         "--rule says modified_fgz_rule, mixed doubles' rule, but the match is not mixed doubles"},
        {"a standard rule stated for mixed doubles",
         {{"applied_rule", 2}, {"game_mode", "mixed_doubles"}},
         EVERY_GUARD,
         {},
         "the match is mixed doubles but --rule says fgz_rule"},
        {"a standard rule in mixed doubles",
         {{"applied_rule", "fgz_rule"}, {"game_mode", "mixed_doubles"}},
         {},
         {},
         "the match is mixed doubles but its rule is \"fgz_rule\""},
        {"unknown name", {{"applied_rule", "fgz"}}, EVERY_GUARD, {}, "\"fgz\" is not one this player plays"},
        {"by number, not stated", {{"applied_rule", 0}}, {}, {}, "(applied_rule 0); give it with --rule"},
        {"no rule at all", {{"game_mode", "standard"}}, {}, {}, "give it with --rule"},
        {"named and stated apart", {{"applied_rule", "fgz_rule"}}, CENTRE_LINE, {}, "but --rule says no_tick_rule"},
        {"not an object", Json::array({"fgz_rule"}), EVERY_GUARD, {}, "not a JSON object"},
        {"a name with control characters", {{"applied_rule", "x\u001b[2J"}}, {}, {}, "\"x\\u001b[2J\""},
    };
    for (const Case& c : cases) {
        const MatchRules read = rulesOfMatch(c.match, c.stated);
        if (!c.played) {
            EXPECT_FALSE(read.rules) << c.what;
            EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << c.what << ": " << read.refusal;
            EXPECT_EQ(read.refusal.find('\x1b'), std::string::npos) << c.what << ": printed as sent";
            continue;
        }
        // Fatal, since the rules are dereferenced from here on.
        ASSERT_TRUE(read.rules) << c.what << ": " << read.refusal;
        EXPECT_EQ(read.rules->protection, *c.played) << c.what;
        // Shots 0 to 4 of an end, and the HTTP servers' lines, whichever rule.
        EXPECT_EQ(read.rules->protectedStones, 5) << c.what;
        // Shots are numbered 0 to 15, so the first unprotected shot, 5, has 15 - 5 = 10 after it.
        EXPECT_EQ(read.rules->freeGuardEndShotsLeft(), 10) << c.what;
        EXPECT_EQ(read.rules->removal.side, HTTP_SIDE_LIMIT) << c.what;
    }
}

// Either sign of mixed doubles is enough. The second description has only the rule's name; the
// third has a number that settles nothing, and its game mode decides.
TEST(HttpMatchRules, MixedDoublesIsPlayedUnderItsOwnRuleWhateverItIsCalled) {
    const std::vector<Json> descriptions = {
        {{"applied_rule", "modified_fgz_rule"}, {"game_mode", "mixed_doubles"}},
        {{"applied_rule", "modified_fgz"}},
        {{"applied_rule", 0}, {"game_mode", "mix_doubles"}},
    };
    for (const Json& match : descriptions)
        for (const std::optional<ProtectionRule> stated :
             {std::optional<ProtectionRule>{}, {ProtectionRule::EveryStone}}) {
            // Stating EveryStone must change nothing: it agrees with what the description already
            // says.
            const MatchRules read = rulesOfMatch(match, stated);
            ASSERT_TRUE(read.rules) << match.dump() << ": " << read.refusal;
            EXPECT_EQ(read.rules->protection, ProtectionRule::EveryStone) << match.dump();
            // Mixed doubles starts its count at this shot and not at 0, so the protected
            // deliveries are reckoned from here; the expected count of shots left below adds the
            // offset for the same reason.
            EXPECT_EQ(read.rules->firstShot, MIXED_DOUBLES_FIRST_SHOT) << match.dump();
            EXPECT_EQ(read.rules->deliveriesPerSide(), 5) << match.dump();
            // Deliveries 0 to 2 protected.
            EXPECT_EQ(read.rules->freeGuardEndShotsLeft(), 15 - (MIXED_DOUBLES_FIRST_SHOT + 3)) << match.dump();
            EXPECT_EQ(read.rules->removal.side, HTTP_SIDE_LIMIT) << match.dump();
        }
}

// Follows the rule from the description, or from the user's statement where only a number is
// given, through to the profile the engine is prepared with.
TEST(HttpMatch, PreparesTheEngineWithTheRuleTheMatchIsPlayedUnder) {
    struct Case {
        const char* description;
        std::optional<ProtectionRule> stated;
        ProtectionRule played;
    };
    const std::vector<Case> cases = {
        {R"({"applied_rule": "no_tick_rule", "game_mode": "standard"})", {}, ProtectionRule::CentreLine},
        {R"({"applied_rule": "fgz_rule", "game_mode": "standard"})", {}, ProtectionRule::EveryGuard},
        {R"({"applied_rule": 1, "game_mode": "standard"})", ProtectionRule::CentreLine, ProtectionRule::CentreLine},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        server.matchReply.body = c.description;
        // One turn for us and then a finished game, so the match runs to status 0 and the profile
        // checked below is the one it was played with.
        server.openings.push_back(
            {{event(stateJson(true, 0, 1, "team1")), event(stateJson(true, 0, 16, nullptr, "team0"))},
             {StreamEnd::Dropped, 0, "x"}});
        Testing::EngineRecorder engine;
        std::ostringstream log;
        JoinOptions options{"m"};
        options.statedRule = c.stated;
        ASSERT_EQ(playHttpMatch(server, engine, options, log), 0) << c.description << ": " << log.str();
        EXPECT_EQ(engine.game.profile.rules.protection, c.played) << c.description;
        EXPECT_EQ(engine.game.profile.model, MotionModel::Fcv1) << c.description;
    }
}

// Our shot is refused because the turn has passed, and the next state on the stream finishes the
// game. The client has to keep reading after the refusal to reach it.
TEST(HttpMatch, AStaleTurnIsNotAFault) {
    ScriptedServer server;
    server.shotReply = {409, "{\"detail\":\"Not your turn.\"}", {}, {}};
    server.openings.push_back({{event(stateJson(true, 0, 1, "team1")), event(stateJson(true, 0, 16, nullptr, "team0"))},
                               {StreamEnd::Dropped, 0, "x"}});
    Testing::EngineRecorder engine;
    std::ostringstream log;
    EXPECT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 0) << log.str();
}

// A server that keeps the stream open and alive yet never moves the game
// on: the match ends at the limit stated for what was awaited, by the
// server's clock, not at the stream's silence limit or never.
TEST(HttpMatch, EndsAtTheStatedLimitWhenTheAwaitedStateNeverComes) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* what;
        std::function<void(ScriptedServer&)> script;
        const char* reason;
        milliseconds limit;  // from the start of the script to the deadline
    };
    const StreamResult dropped{StreamEnd::Dropped, 200, "timed out"};
    const std::string ping = ": ping\n\n";
    // One live state, then a stream that stays open and says nothing.
    const auto thenSilence = [&](const Json& state) {
        // Captured by value: `state` refers to a temporary made while the table is built, which is
        // gone by the time the script runs. The 5000 s of silence outlast every limit tested.
        return [=](ScriptedServer& s) { s.openings.push_back({{event(state)}, dropped, seconds(5000)}); };
    };
    // A limit for a team's turn is its clock plus the grace: 200.5 + 60 = 260.5 s in a normal end,
    // 60 + 60 = 120 s in an extra end, where the extra-end pool is used. After our own shot or an
    // end's last stone no clock is running, and the grace alone counts.
    const std::vector<Case> cases = {
        {"pings alone",
         [&](ScriptedServer& s) {
             // At one ping every 30 s the 600 s limit falls after 20 pings, the number the reason
             // reports; the hundred scripted ones would last 3000 s.
             s.chunkEvery = seconds(30);
             s.openings.push_back({std::vector<std::string>(100, ping), dropped});
         },
         "no game state came within 600 s of joining (the opponent may not have joined yet; --first-state-wait "
         "sets the limit); the stream brought 20 comments (pings) and 0 events of other names in all",
         DEFAULT_FIRST_STATE_WAIT},
        {"nothing at all",
         [&](ScriptedServer& s) {
             s.openings.push_back({{}, dropped, seconds(5000)});
         },
         "no game state came within 600 s of joining", DEFAULT_FIRST_STATE_WAIT},
        {"a ping, then the stream drops, again and again",
         [&](ScriptedServer& s) {
             // Each opening brings a ping before it drops, so these are not failures in a row and
             // the limit of nine drops does not apply. Only the wait for a first state can end
             // this match.
             for (int k = 0; k < 5000; ++k) s.openings.push_back({{ping}, dropped});
         },
         "no game state came within 600 s of joining", DEFAULT_FIRST_STATE_WAIT},
        {"history that never ends in a live state",
         [&](ScriptedServer& s) {
             s.chunkEvery = seconds(1);
             // These are well-formed states, but sent as "state_update", which is history. They
             // must not count as the live state awaited, however many come.
             s.openings.push_back(
                 {std::vector<std::string>(1000, event(stateJson(true, 0, 2, "team0"), "state_update")), dropped});
         },
         "no game state came within 600 s of joining", DEFAULT_FIRST_STATE_WAIT},
        {"events that are no states, garbage and an event without data",
         [&](ScriptedServer& s) {
             s.chunkEvery = seconds(1);
             std::vector<std::string> junk;
             for (int k = 0; k < 400; ++k) {
                 junk.push_back("event: message_of_the_day\ndata: hello\n\n");
                 // The length is given because the text begins with a NUL, at which a plain C
                 // string would end. The 26 bytes include the blank line.
                 junk.push_back(std::string("\x00\xff\x7f binary\nno field here\n\n", 26));
                 // An event without data is never dispatched, so even the awaited name does not
                 // count as a state here.
                 junk.push_back("event: latest_state_update\n\n");
             }
             s.openings.push_back({junk, dropped});
         },
         "events of other names", DEFAULT_FIRST_STATE_WAIT},
        {"the opponent never shoots", thenSilence(stateJson(true, 0, 2, "team0")),
         "team0 has not shot within its clock of 200.5 s and a grace of 60 s (the server keeps no timer",
         milliseconds(260'500)},
        {"the opponent never shoots in an extra end: its extra-end pool", thenSilence(stateJson(true, 2, 2, "team0")),
         "team0 has not shot within its clock of 60 s", milliseconds(120'000)},
        {"the stream drops while the opponent thinks and never comes back with a state",
         [&](ScriptedServer& s) {
             s.openings.push_back({{event(stateJson(true, 0, 2, "team0"))}, dropped});
             // The pings after each reopening must not restart the opponent's clock: the deadline
             // still counts from the one state received, 260.5 s on.
             for (int k = 0; k < 5000; ++k) s.openings.push_back({{ping}, dropped});
         },
         "team0 has not shot within its clock of 200.5 s", milliseconds(260'500)},
        {"no state after our shot", thenSilence(stateJson(true, 0, 1, "team1")),
         "no state came within 60 s of our shot (--turn-grace sets the limit)", milliseconds(60'000)},
        {"no state after an end's last stone", thenSilence(stateJson(true, 0, 16, nullptr)),
         "no state came within 60 s of the end's last state", milliseconds(60'000)},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        c.script(server);
        expectMatchEndsWith(server, c.what, c.reason);
        // Not before the limit; after it, no later than the next question
        // the reader asks (a second) or the next chunk.
        const auto ended = server.clock - std::chrono::steady_clock::time_point{};
        EXPECT_GT(ended, c.limit) << c.what;
        // The last term allows for a reopening pause already under way when the limit passes. For
        // pings every 30 s the match must end after 600 s and by 630 s plus that pause.
        EXPECT_LE(ended, c.limit + std::max<milliseconds>(server.chunkEvery, seconds(1)) + LONGEST_REOPEN_WAIT)
            << c.what;
    }
    // The limits are the caller's.
    ScriptedServer server;
    server.openings.push_back({{}, dropped, seconds(5000)});
    JoinOptions options{"m"};
    options.firstStateWait = seconds(3);
    Testing::EngineRecorder engine;
    std::ostringstream log;
    EXPECT_EQ(playHttpMatch(server, engine, options, log), 1);
    EXPECT_NE(log.str().find("no game state came within 3 s of joining"), std::string::npos) << log.str();
    // The deadline has to be passed, not just reached: with a question each second, 3 s is not yet
    // over the limit and 4 s is.
    EXPECT_EQ(server.clock - std::chrono::steady_clock::time_point{}, seconds(4));
}

TEST(HttpMatch, RefusesAServerWhoseStatesGoBackOrWhoseRefusalsSpanLines) {
    const StreamResult dropped{StreamEnd::Dropped, 200, "timed out"};
    {
        ScriptedServer server;
        // The stone number rises from 4 to 6 while the end falls from 1 to 0. States are ordered
        // by end first, so this is a step back all the same.
        server.openings.push_back(
            {{event(stateJson(true, 1, 4, "team0")), event(stateJson(true, 0, 6, "team0"))}, dropped});
        Testing::EngineRecorder engine;
        std::ostringstream log;
        EXPECT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 1);
        EXPECT_NE(log.str().find("pebblon: the server's state went back from end 1 stone 4 to end 0 stone 6"),
                  std::string::npos)
            << log.str();
    }
    // Whatever the server writes into its refusal, the reason is one line.
    for (const std::string& body : {std::string("<html>\n<body>\r\nInternal Server Error\x1b[2J</body>\n</html>"),
                                    std::string(R"({"detail": "Invalid\nmatch data"})")}) {
        // The first body is no JSON and is quoted as it came; the second is JSON whose \n becomes
        // a real line break once decoded. Line breaks have to be dealt with after decoding, or the
        // second would still split the reason.
        ScriptedServer server;
        server.openings.push_back({{}, {StreamEnd::Refused, 500, body}});
        Testing::EngineRecorder engine;
        std::ostringstream log;
        EXPECT_EQ(playHttpMatch(server, engine, JoinOptions{"m"}, log), 1);
        const std::string text = log.str();
        const std::size_t reason = text.find("pebblon: the server refused the event stream: HTTP 500 \"");
        ASSERT_NE(reason, std::string::npos) << text;
        // The first line break after the reason must be the log's last character, which shows that
        // the reason is one line and that nothing follows it.
        EXPECT_EQ(text.find('\n', reason), text.size() - 1) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace Pebblon::Http
