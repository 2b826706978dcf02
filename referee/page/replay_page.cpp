/*
 * Turns game records into a self-contained replay page. readRecords parses the lines, replayGame
 * checks a record and reduces it to what the page shows, and replayPage puts the reduced games and
 * one common sheet into the template, which writeReplayPage then stores. Bad content in replayGame
 * is thrown as std::runtime_error, while unreadable lines and failed writes come back as false
 * with a message.
 */
#include "referee/page/replay_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unistd.h>

#include "referee/physics/aiming.h"
#include "referee/records/record_bounds.h"
#include "referee/page/page_template.h"
#include "referee/page/replay_page_assets.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/physics/shot_miss.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {
namespace {

using nlohmann::json;

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error("a record holds " + what); }

double bounded(const json& v, double bound, const char* what) {
    const double x = v.get<double>();  // a type error for anything but a number
    if (!withinBound(x, bound)) refuse(std::string(what) + " out of range: " + v.dump());
    return x;
}

// The integer test must come first: get<int64_t> would cut 0.5 down to 0 and let it pass.
int side(const json& v, const char* what) {
    if (!v.is_number_integer() || (v.get<int64_t>() != 0 && v.get<int64_t>() != 1))
        refuse(std::string(what) + " that is not 0 or 1: " + v.dump());
    return v.get<int>();
}

// A shot thrown away as too fast was never played and may be as fast as the
// player said; a played one is within the physics' range.
Shot shotOf(const json& v, bool played) {
    const double bound = played ? RECORD_BOUNDS.maxShotSpeed : std::numeric_limits<double>::max();
    const Shot shot{bounded(v.at(0), bound, "a velocity"), bounded(v.at(1), bound, "a velocity"),
                    side(v.at(2), "a spin")};
    // Two components can each be within the bound and still be too fast together: 30 and 40 make a
    // speed of 50.
    if (played && std::hypot(shot.vx, shot.vy) > bound) refuse("a shot faster than the physics allows: " + v.dump());
    return shot;
}

// A missing reply time counts as 0, but missing clocks or stones throw. A null among the stones
// has no coordinates to check.
void checkNumbers(const json& shot) {
    bounded(shot.value("think_ms", json(0.0)), RECORD_BOUNDS.maxMs, "a reply time");
    for (const json& clock : shot.at("time_left_ms")) bounded(clock, RECORD_BOUNDS.maxMs, "a clock");
    for (const json& stone : shot.at("after"))
        if (!stone.is_null())
            for (const json& coordinate : stone) bounded(coordinate, RECORD_BOUNDS.maxCoordinate, "a stone's place");
}

// Records of games before the physics was chosen are of the classic one.
PhysicsModel physicsOf(const json& record) {
    const json settings = record.value("settings", json::object());
    // The default is passed as json, so a value that is not a string does not throw here; like an
    // unknown name, it falls back to classic.
    const json name = settings.is_object() ? settings.value("physics", json("classic")) : json("classic");
    return name.is_string() ? physicsFromName(name.get<std::string>()).value_or(PhysicsModel::Classic)
                            : PhysicsModel::Classic;
}

json missJson(const json& shot, PhysicsModel physics) {
    const bool played = !shot.value("discarded", false);
    // Both shots are read before the test for a discarded one, so malformed velocities or spins
    // are refused there too; only then does a discarded shot get a null miss.
    const Shot asked = shotOf(shot.at("asked"), played), thrown = shotOf(shot.at("thrown"), played);
    if (!played) return nullptr;
    const ShotMiss miss = impliedMiss(asked, thrown, serverPhysics(physics));
    return {{"along", miss.along}, {"across", miss.across}};
}

// Fields read with at() are required; those read with value() have a default when absent, but
// still throw on a wrong type. The settings must be kept, since sheetGeometry reads the physics
// from the reduced game.
json pageGame(const json& r) {
    json shots = json::array();
    for (const json& s : r.at("shots")) {
        checkNumbers(s);
        json shot = {{"end", s.at("end")},
                     {"shot", s.at("shot")},
                     {"side", s.at("side")},
                     {"asked", s.at("asked")},
                     {"thrown", s.at("thrown")},
                     {"discarded", s.value("discarded", false)},
                     {"hog", s.value("hog", false)},
                     {"guard_zone_foul", s.value("guard_zone_foul", false)},
                     {"think_ms", s.value("think_ms", 0.0)},
                     {"time_left_ms", s.at("time_left_ms")},
                     {"after", s.at("after")},
                     {"miss", missJson(s, physicsOf(r))}};
        // The key is left out when there are no paths. The contains() test is needed because
        // operator[] on a const object must not be given a missing key.
        if (s.contains("paths")) shot["paths"] = s["paths"];
        shots.push_back(std::move(shot));
    }
    json ends = json::array();
    for (const json& e : r.at("ends"))
        ends.push_back({{"end", e.at("end")}, {"first_side", e.at("first_side")}, {"score", e.at("score")}});
    return {{"game", r.at("game")},
            {"sides", r.at("sides")},
            {"engines", r.value("engines", json::object())},
            {"a_side", side(r.value("a_side", json(0)), "an a_side")},
            {"seed", r.value("seed", "")},
            {"settings", r.value("settings", json::object())},
            {"total", r.at("total")},
            {"winner_side", r.at("winner_side")},
            {"termination", r.value("termination", json::object())},
            {"time_used_ms", r.value("time_used_ms", json::array())},
            {"ends", std::move(ends)},
            {"shots", std::move(shots)}};
}

// The sheet reaches back to the furthest release point of the games shown:
// the newer servers release a stone two metres further from the house.
json sheetGeometry(const std::vector<json>& games) {
    // Starting from the classic release point also covers a page without games. The largest y
    // wins, so one sheet fits games of mixed physics.
    double release = RELEASE_Y;
    for (const json& game : games) release = std::max(release, serverPhysics(physicsOf(game)).releasePoint().y);
    return sheetJson(release);
}

}  // namespace

json replayGame(const json& record) {
    try {
        // Errors from refuse() are already std::runtime_error and pass through; only the JSON
        // library's own are reworded, so callers have one type to catch.
        return pageGame(record);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("a record lacks what a replay needs: ") + e.what());
    }
}

std::string replayPage(const std::vector<json>& games) {
    return fillPage(REPLAY_PAGE_HTML, REPLAY_PAGE_JS, {{"sheet", sheetGeometry(games)}, {"games", games}});
}

// Records read before a bad line stay appended when this returns false.
bool readRecords(std::istream& in, const std::string& name, std::vector<json>* records, std::string* error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions switched off, a parse error yields a discarded value, tested next.
        json record = json::parse(line, nullptr, false);
        if (record.is_discarded() || !record.is_object()) {
            *error = name + ":" + std::to_string(number) + ": not a game record";
            return false;
        }
        records->push_back(std::move(record));
    }
    return true;
}

bool writeReplayPage(const std::vector<json>& games, const std::string& file, std::string* error) {
    namespace fs = std::filesystem;
    // Built before a file is touched, so an exception here leaves nothing behind.
    const std::string page = replayPage(games);
    const fs::path target(file);
    // Beside the target, so that the rename stays within one file system; the process id keeps two
    // writers from sharing a temporary file.
    const fs::path temporary = target.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        out << page;
        // Flushing brings out errors still hidden in the buffer, such as a full disk; a failed
        // open shows here as well.
        if (!out.flush()) {
            *error = "cannot write " + temporary.string();
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);  // half a page helps nobody
            return false;
        }
    }
    std::error_code ec;
    // The stream was closed at the end of its block, so the whole page is on file before it takes
    // the target's name.
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        *error = "cannot write " + target.string();
        return false;
    }
    return true;
}

}  // namespace Pebblon::Referee
