/*
 * Turns game records into one HTML page. readRecords parses the lines, replayGame cuts each record
 * down to what the page gets and adds the miss of each shot, and replayPage puts the games and the
 * sheet's geometry as JSON into the template; writeReplayPage calls it and saves the result. Bad
 * lines are reported through error, but a record that lacks a needed member makes replayGame
 * throw.
 */
#include "referee/replay_page.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "referee/aiming.h"
#include "referee/replay_page_assets.h"
#include "referee/sheet_geometry.h"
#include "referee/shot_miss.h"

namespace Pebblon::Referee {
namespace {

using nlohmann::json;

// Ignores a fourth element, which shotJson adds for a positive spin size. A shorter list makes at
// throw, which replayGame turns into its own error.
Shot shotOf(const json& v) { return {v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<int>()}; }

// Records of games before the physics was chosen are of the classic one.
PhysicsModel physicsOf(const json& record) {
    // Works on a record and on a pageGame result alike, since both carry settings; sheetGeometry
    // relies on that. An unknown name, or one that is not text, also counts as classic.
    const json settings = record.value("settings", json::object());
    const json name = settings.is_object() ? settings.value("physics", json("classic")) : json("classic");
    return name.is_string() ? physicsFromName(name.get<std::string>()).value_or(PhysicsModel::Classic)
                            : PhysicsModel::Classic;
}

json missJson(const json& shot, PhysicsModel physics) {
    if (shot.value("discarded", false)) return nullptr;
    const ShotMiss miss = impliedMiss(shotOf(shot.at("asked")), shotOf(shot.at("thrown")), physics);
    return {{"along", miss.along}, {"across", miss.across}};
}

// Members read with at must be there and throw if not; those read with value have a default, so
// records without them still work.
json pageGame(const json& r) {
    json shots = json::array();
    for (const json& s : r.at("shots")) {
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
        if (s.contains("paths")) shot["paths"] = s["paths"];
        shots.push_back(std::move(shot));
    }
    json ends = json::array();
    for (const json& e : r.at("ends"))
        ends.push_back({{"end", e.at("end")}, {"first_side", e.at("first_side")}, {"score", e.at("score")}});
    return {{"game", r.at("game")},
            {"sides", r.at("sides")},
            {"engines", r.value("engines", json::object())},
            {"a_side", r.value("a_side", 0)},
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
    // RELEASE_Y is also the answer for an empty list, and a single Fcv1 game is enough to change
    // it for the whole page.
    double release = RELEASE_Y;
    for (const json& game : games)
        if (physicsOf(game) == PhysicsModel::Fcv1) release = std::max(release, releasePoint(PhysicsModel::Fcv1).y);
    return {{"width", SHEET_WIDTH},
            {"tee_x", TEE_X},
            {"tee_y", TEE_Y},
            {"release_y", release},
            {"hog_y", HOG_LINE_Y},
            {"back_y", BACK_LINE_Y},
            {"house_radius", HOUSE_RADIUS},
            {"stone_radius", STONE_RADIUS_M}};
}

void replaceOnce(std::string& text, const std::string& mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) throw std::logic_error("replay page template lacks " + mark);
    text.replace(at, mark.size(), with);
}

// JSON inside a script element: "</" would end the element early.
std::string scriptSafe(std::string text) {
    // Puts a backslash before the slash, which JSON reads as the same text. The search goes on 3
    // characters later, just past the "<", the backslash and the slash.
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3)) text.insert(at + 1, "\\");
    return text;
}

}  // namespace

json replayGame(const json& record) {
    try {
        return pageGame(record);
    } catch (const json::exception& e) {
        // json::exception is not a runtime_error, so without this change of type runReplay would
        // not catch it.
        throw std::runtime_error(std::string("a record lacks what a replay needs: ") + e.what());
    }
}

std::string replayPage(const std::vector<json>& games) {
    const json data = {{"sheet", sheetGeometry(games)}, {"games", games}};
    std::string page = REPLAY_PAGE_HTML;
    replaceOnce(page, "/*PAGE_STYLE*/", REPLAY_PAGE_CSS);
    replaceOnce(page, "/*PAGE_SCRIPT*/", REPLAY_PAGE_JS);
    // The data goes in last, so that a mark's text inside a name is not taken for the template's
    // own mark.
    replaceOnce(page, "/*PAGE_DATA*/", scriptSafe(data.dump()));
    return page;
}

// Adds to records, so several files can share one list; on failure the games before the bad line
// are already in it.
bool readRecords(std::istream& in, const std::string& name, std::vector<json>* records, std::string* error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Blank lines are skipped but still counted, so the message gives the true place:
        // games.jsonl:3 is the third line of that file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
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
    const std::string page = replayPage(games);
    const fs::path target(file);
    // Lies beside the target, so that the rename stays in one directory and replaces an old page
    // in one step; the process id keeps two runs apart.
    const fs::path temporary = target.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        out << page;
        // Buffered data may fail only when it is flushed, so the result is tested here, before the
        // rename; the end of the block closes the file.
        if (!out.flush()) {
            *error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        *error = "cannot write " + target.string();
        return false;
    }
    return true;
}

}  // namespace Pebblon::Referee
