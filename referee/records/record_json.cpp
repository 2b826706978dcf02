/*
 * Turns a GameRecord and its place in the match into one JSON line, and scores the game for engine
 * A. gameRecordJson fills one ordered object from top to bottom: the match and the players, the
 * starting position, the settings, the result, then the lists of ends, shots and messages. Small
 * helpers turn shots, stones and setups into values. readRecordLine and the replay page look
 * members up by these key names, so a renamed key breaks them.
 */
#include "referee/records/record_json.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "referee/physics/server_physics.h"
#include "referee/records/stone_paths_json.h"
#include "referee/records/utc_time.h"
#include "referee/records/version.h"

namespace Pebblon::Referee {
namespace {

// Insertion order keeps the record readable in the order it is written.
using Json = nlohmann::ordered_json;

// The spin's size follows when the protocol gave one (the HTTP servers').
Json shotJson(const Shot& s) {
    // A list of vx, vy and spin, with a fourth element only for a positive spinSize, so readers
    // must accept both lengths.
    Json shot = Json::array({s.vx, s.vy, s.spin});
    if (s.spinSize > 0.0) shot.push_back(s.spinSize);
    return shot;
}

// A stone out of play becomes null instead of being left out, so that an element's index is still
// its slot.
Json stonesJson(const EndStones& stones) {
    Json out = Json::array();
    for (const SlotStone& stone : stones) out.push_back(stone.inPlay ? Json::array({stone.at.x, stone.at.y}) : Json());
    return out;
}

// A mixed-doubles end's setup; the placed stones lie in slots 10 (the guard)
// and 11 (the house stone) of its stones.
Json setupJson(const EndSetupRecord& setup) {
    return {{"chooser", setup.chooser},
            {"asked", endSetupName(setup.asked)},
            {"played", endSetupName(setup.played)},
            {"power_play", isPowerPlay(setup.played)},
            {"guard", Json::array({setup.guard.x, setup.guard.y})},
            {"house", Json::array({setup.house.x, setup.house.y})}};
}

}  // namespace

// A negative winner is a draw. With aSide 1, winner 1 gives 1.0 and winner 0 gives 0.0;
// readRecordLine accepts just these three values.
double pointsForA(const GameRecord& record, int aSide) {
    if (record.winner < 0) return 0.5;
    return record.winner == aSide ? 1.0 : 0.0;
}

std::string gameRecordJson(const GameRecord& r, const GamePlace& place) {
    Json out;
    out["format"] = RECORD_FORMAT_VERSION;
    out["game"] = place.game;
    out["pair"] = place.pair;
    out["engines"] = {{"a", place.engineA}, {"b", place.engineB}};
    out["players"] = {{"a", place.commandA}, {"b", place.commandB}};
    out["a_side"] = place.aSide;
    out["sides"] = Json::array({r.names[0], r.names[1]});
    out["first_hammer_side"] = r.firstHammerSide;
    if (r.start) {
        Json placed = Json::array();
        // Only the first shotsPlayed slots are listed: with 5 the list has five elements, null for
        // a stone out of play.
        for (int k = 0; k < r.start->shotsPlayed; ++k)
            placed.push_back(r.start->stones[k].inPlay ? Json::array({r.start->stones[k].at.x, r.start->stones[k].at.y})
                                                       : Json());
        out["start"] = {{"name", r.start->name},
                        {"end", r.start->end},
                        {"score", Json::array({r.start->score[0], r.start->score[1]})},
                        {"hammer", r.start->hammer},
                        {"stones", placed}};
    } else {
        out["start"] = nullptr;
    }
    // As text: a 64-bit seed does not survive readers that hold numbers as doubles.
    out["seed"] = std::to_string(r.seed);
    // Must stay text, as readRecordLine refuses a number here. A double would turn
    // 9007199254740993 into 9007199254740992.
    out["match_seed"] = std::to_string(place.matchSeed);
    out["date"] = utcNow("%Y-%m-%dT%H:%M:%SZ");
    out["referee_version"] = REFEREE_VERSION;
    // Each physics names the noise it throws with, and its speed limit.
    const RecordedNoise noise = serverPhysics(r.settings.profile.physics)
                                    .recordedNoise(r.settings.noise, r.settings.serverNoise, r.settings.maxShotSpeed);
    Json settings = {{"ends", r.settings.ends},
                     {"extra_ends", r.settings.extraEndsCap},
                     {"time_ms", r.settings.thinkingTimeMs},
                     {"side_time_ms", Json::array({r.settings.startingClockMs(0), r.settings.startingClockMs(1)})},
                     {"extra_end_numends", r.settings.extraEndNumEnds == ExtraEndNumEnds::Keep ? "keep" : "grow"},
                     {"extra_end_time_ms", r.settings.extraEndTimeMs},
                     {"always_extra_ends", r.settings.alwaysExtraEnds},
                     {"margin_ms", r.settings.timeMarginMs}};
    // New keys go to the end of an ordered object, so the values the physics names land before
    // max_speed or after the game names, as recordedNoise sorted them.
    for (const auto& [name, value] : noise.beforeSpeedLimit) settings[name] = value;
    settings["max_speed"] = noise.speedLimit;
    settings["protocol"] = protocolName(r.settings.protocol);
    settings["physics"] = physicsName(r.settings.profile.physics);
    settings["rules"] = rulesName(r.settings.profile.rules);
    // Only mixed doubles names its game: a record without it is of the standard one.
    if (r.settings.profile.mode != GameMode::Standard) {
        settings["game"] = gameModeName(r.settings.profile.mode);
        settings["positioned_stones_pattern"] = r.settings.profile.positionedStonesPattern;
    }
    for (const auto& [name, value] : noise.afterGameNames) settings[name] = value;
    out["settings"] = std::move(settings);
    out["score_a"] = pointsForA(r, place.aSide);
    out["winner_side"] = r.winner;
    out["total"] = Json::array({r.total[0], r.total[1]});
    out["termination"] = {{"reason", terminationName(r.termination)}, {"side", r.failedSide}, {"detail", r.problem}};
    out["time_used_ms"] = Json::array({r.timeUsedMs[0], r.timeUsedMs[1]});
    // This reference points into out, whose ordered object keeps its members in a vector, so
    // adding a key may move them. That is why ends is filled before the shots key is made, and
    // shots before messages.
    Json& ends = out["ends"] = Json::array();
    for (const EndRecord& e : r.ends) {
        ends.push_back(
            {{"end", e.end}, {"first_side", e.firstSide}, {"score", e.score}, {"stones", stonesJson(e.stones)}});
        // Only an end that has a setup gets the key, just as only a shot with paths gets that one;
        // a reader must test for both.
        if (e.setup) ends.back()["setup"] = setupJson(*e.setup);
    }
    Json& shots = out["shots"] = Json::array();
    for (const ShotRecord& s : r.shots) {
        shots.push_back({{"end", s.end},
                         {"shot", s.shot},
                         {"side", s.side},
                         {"asked", shotJson(s.asked)},
                         {"thrown", shotJson(s.thrown)},
                         {"discarded", s.discarded},
                         {"hog", s.hogViolation},
                         {"guard_zone_foul", s.guardZoneFoul},
                         {"think_ms", s.thinkMs},
                         {"time_left_ms", Json::array({s.timeLeftMs[0], s.timeLeftMs[1]})},
                         {"after", stonesJson(s.after)}});
        if (s.paths) shots.back()["paths"] = shotPathsJson(*s.paths);
    }
    Json& messages = out["messages"] = Json::array();
    for (const MessageRecord& m : r.messages) {
        // The key itself tells the direction: "from" for text that came from a player, "to" for
        // the rest.
        messages.push_back({{"ms", m.atMs}, {m.fromPlayer ? "from" : "to", m.side}, {"text", m.text}});
        if (m.length > 0) messages.back()["length"] = m.length;
    }
    // The indent of -1 puts everything on one line, and line breaks inside texts are written as
    // escapes, so a record never spans two lines of its file. The default error handler would
    // throw on bad UTF-8.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Pebblon::Referee
