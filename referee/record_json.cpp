/*
 * Writes the record of a game as one JSON object, appending its keys in a fixed order. shotJson
 * and stonesJson give the compact arrays used inside the lists of ends and shots, and pointsForA
 * turns the winning side into the score of engine a. Names, problems and message texts pass
 * through jsonQuoted, because they can hold characters that would otherwise break the JSON.
 */
#include "referee/record_json.h"

#include "referee/json.h"
#include "referee/stone_paths_json.h"

namespace Pebblon::Referee {
namespace {

std::string shotJson(const Shot& s) {
    return "[" + jsonNumber(s.vx) + "," + jsonNumber(s.vy) + "," + std::to_string(s.spin) + "]";
}

// The index in the array is the stone's slot, so a stone out of play becomes null and is not
// dropped: with only the second stone missing, the text starts [[x,y],null,[x,y].
std::string stonesJson(const EndStones& stones) {
    std::string out = "[";
    for (int k = 0; k < STONES_PER_END; ++k) {
        if (k) out += ",";
        out += stones[k].inPlay ? "[" + jsonNumber(stones[k].at.x) + "," + jsonNumber(stones[k].at.y) + "]" : "null";
    }
    return out + "]";
}

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// The winner is a side, not an engine, and aSide links the two: winner 1 gives 1.0 when a sat on
// side 1 and 0.0 when it sat on side 0. A negative winner is a draw.
double pointsForA(const GameRecord& record, int aSide) {
    if (record.winner < 0) return 0.5;
    return record.winner == aSide ? 1.0 : 0.0;
}

std::string gameRecordJson(const GameRecord& r, const GamePlace& place) {
    std::string out = "{";
    out += "\"game\":" + std::to_string(place.game);
    out += ",\"pair\":" + std::to_string(place.pair);
    out += ",\"engines\":{\"a\":" + jsonQuoted(place.engineA) + ",\"b\":" + jsonQuoted(place.engineB) + "}";
    out += ",\"a_side\":" + std::to_string(place.aSide);
    out += ",\"sides\":[" + jsonQuoted(r.names[0]) + "," + jsonQuoted(r.names[1]) + "]";
    // As text: a 64-bit seed does not survive readers that hold numbers as doubles.
    out += ",\"seed\":\"" + std::to_string(r.seed) + "\"";
    out += ",\"settings\":{\"ends\":" + std::to_string(r.settings.ends) +
           ",\"extra_ends\":" + std::to_string(r.settings.extraEndsCap) +
           ",\"time_ms\":" + std::to_string(r.settings.thinkingTimeMs) +
           ",\"margin_ms\":" + std::to_string(r.settings.timeMarginMs) +
           ",\"noise_across\":" + jsonNumber(r.settings.noise.acrossSigma) +
           ",\"noise_along\":" + jsonNumber(r.settings.noise.alongSigma) +
           ",\"max_speed\":" + jsonNumber(r.settings.maxShotSpeed) + "}";
    // Computed from the same winner and side that are written as winner_side and a_side, so the
    // three cannot disagree.
    out += ",\"score_a\":" + jsonNumber(pointsForA(r, place.aSide));
    out += ",\"winner_side\":" + std::to_string(r.winner);
    out += ",\"total\":[" + std::to_string(r.total[0]) + "," + std::to_string(r.total[1]) + "]";
    out += ",\"termination\":{\"reason\":" + jsonQuoted(terminationName(r.termination)) +
           ",\"side\":" + std::to_string(r.failedSide) + ",\"detail\":" + jsonQuoted(r.problem) + "}";
    out += ",\"time_used_ms\":[" + jsonNumber(r.timeUsedMs[0]) + "," + jsonNumber(r.timeUsedMs[1]) + "]";
    out += ",\"ends\":[";
    for (size_t i = 0; i < r.ends.size(); ++i) {
        const EndRecord& e = r.ends[i];
        // The comma goes before each entry except the first, so an empty list comes out as [].
        if (i) out += ",";
        out += "{\"end\":" + std::to_string(e.end) + ",\"first_side\":" + std::to_string(e.firstSide) +
               ",\"score\":" + std::to_string(e.score) + ",\"stones\":" + stonesJson(e.stones) + "}";
    }
    out += "],\"shots\":[";
    for (size_t i = 0; i < r.shots.size(); ++i) {
        const ShotRecord& s = r.shots[i];
        if (i) out += ",";
        // The paths key is left out when the shot has none, so a reader must treat it as optional.
        // The parentheses around that choice are needed, because + binds more tightly than the
        // conditional operator.
        out += "{\"end\":" + std::to_string(s.end) + ",\"shot\":" + std::to_string(s.shot) +
               ",\"side\":" + std::to_string(s.side) + ",\"asked\":" + shotJson(s.asked) +
               ",\"thrown\":" + shotJson(s.thrown) + ",\"discarded\":" + boolText(s.discarded) +
               ",\"hog\":" + boolText(s.hogViolation) + ",\"guard_zone_foul\":" + boolText(s.guardZoneFoul) +
               ",\"think_ms\":" + jsonNumber(s.thinkMs) + ",\"time_left_ms\":[" + std::to_string(s.timeLeftMs[0]) +
               "," + std::to_string(s.timeLeftMs[1]) + "],\"after\":" + stonesJson(s.after) +
               (s.paths ? ",\"paths\":" + shotPathsJson(*s.paths).dump() : "") + "}";
    }
    out += "],\"messages\":[";
    for (size_t i = 0; i < r.messages.size(); ++i) {
        const MessageRecord& m = r.messages[i];
        if (i) out += ",";
        // The key itself tells the direction and its value the side, as in "from":1. TextSeats
        // notes a message to both sides once, with side -1.
        out += "{\"ms\":" + jsonNumber(m.atMs) + ",\"" + (m.fromPlayer ? "from" : "to") +
               "\":" + std::to_string(m.side) + ",\"text\":" + jsonQuoted(m.text) + "}";
    }
    return out + "]}";
}

}  // namespace Pebblon::Referee
