/*
 * Checks one JSON line of a game record and copies the values a match table needs into a
 * RecordDigest. readRecordLine goes through the members in turn; the first one it rejects ends the
 * reading through refuse, which stores the reason, so a caller gets a whole digest or none. Some
 * members may be missing, and then a default or an empty value stands in for them.
 */
#include "referee/records/record_reader.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "referee/records/record_bounds.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

// A game side as written in a record: 0 or 1 (or -1 where "no side" is allowed).
bool isSide(const Json& v, bool noneAllowed) {
    if (!v.is_number_integer()) return false;
    const auto side = v.get<int64_t>();
    return side == 0 || side == 1 || (noneAllowed && side == -1);
}

// The upper limit makes the later get<int> exact: 2147483647 passes, 2147483648 does not.
bool isCount(const Json& v) { return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= INT32_MAX; }

std::optional<RecordDigest> refuse(std::string* problem, std::string why) {
    *problem = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<RecordDigest> readRecordLine(std::string_view line, std::string* problem) {
    // Without exceptions a parse error gives a discarded value, tested next. The object test must
    // come before the value calls, which throw on anything else.
    const Json record = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (record.is_discarded()) return refuse(problem, "not JSON");
    if (!record.is_object()) return refuse(problem, "not a JSON object");
    RecordDigest d;
    // A missing member becomes null, which the type test then refuses; the const reference keeps
    // the temporary alive.
    const Json& game = record.value("game", Json());
    const Json& pair = record.value("pair", Json());
    if (!isCount(game) || !isCount(pair)) return refuse(problem, "game or pair missing or not a count");
    d.game = game.get<int>();
    d.pair = pair.get<int>();
    const Json& engines = record.value("engines", Json());
    if (!engines.is_object() || !engines.value("a", Json()).is_string() || !engines.value("b", Json()).is_string())
        return refuse(problem, "engines missing");
    // operator[] on a const object needs the key to exist, which the test above has proved.
    d.engineA = engines["a"].get<std::string>();
    d.engineB = engines["b"].get<std::string>();
    const Json& aSide = record.value("a_side", Json());
    if (!isSide(aSide, false)) return refuse(problem, "a_side must be 0 or 1");
    d.aSide = aSide.get<int>();
    const Json& score = record.value("score_a", Json());
    if (!score.is_number() || (score.get<double>() != 0.0 && score.get<double>() != 0.5 && score.get<double>() != 1.0))
        return refuse(problem, "score_a must be 0, 0.5 or 1");
    d.scoreA = score.get<double>();
    const Json& termination = record.value("termination", Json());
    // A missing or null termination counts as normal. In an object, side may be -1 only when the
    // reason is "normal"; with another reason it must be 0 or 1.
    if (termination.is_object()) {
        const Json& reason = termination.value("reason", Json());
        const Json& side = termination.value("side", Json());
        if (!reason.is_string() || reason.get<std::string>().empty() || !isSide(side, true))
            return refuse(problem, "malformed termination");
        d.termination = reason.get<std::string>();
        d.failedSide = side.get<int>();
        if (d.termination != "normal" && d.failedSide < 0) return refuse(problem, "termination without a side");
    } else if (!termination.is_null()) {
        return refuse(problem, "malformed termination");
    } else {
        d.termination = "normal";
    }
    const Json& seed = record.value("match_seed", Json());
    if (seed.is_string()) {
        const std::string text = seed.get<std::string>();
        uint64_t value = 0;
        // from_chars stops at the first character that is no digit, so the end is compared too:
        // "12x" parses as 12 but is refused. A minus sign, or a value of 2^64 and above, gives an
        // error.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return refuse(problem, "match_seed is not a number");
        d.matchSeed = value;
    } else if (!seed.is_null()) {
        return refuse(problem, "match_seed must be text");
    }
    // Records of the first format always began with side 1 holding the hammer.
    const Json& hammer = record.value("first_hammer_side", Json(1));
    if (!isSide(hammer, false)) return refuse(problem, "first_hammer_side must be 0 or 1");
    // Without a first_hammer_side, hammer is 1, so this is true just when A was side 1.
    d.aHadFirstHammer = hammer.get<int>() == d.aSide;
    const Json& settings = record.value("settings", Json::object());
    // Settings that are not an object are passed over and leave gameKind at its default, the same
    // text that the three defaults below build.
    if (settings.is_object()) {
        // Records written before the profile was chosen are of the original game.
        const Json protocol = settings.value("protocol", Json("text")),
                   physics = settings.value("physics", Json("classic")),
                   rules = settings.value("rules", Json("four-rock"));
        if (!protocol.is_string() || !physics.is_string() || !rules.is_string())
            return refuse(problem, "settings: protocol, physics and rules must be text");
        d.gameKind = protocol.get<std::string>() + " " + physics.get<std::string>() + " " + rules.get<std::string>();
    }
    const Json& shots = record.value("shots", Json::array());
    if (!shots.is_array()) return refuse(problem, "shots must be a list");
    for (const Json& shot : shots) {
        if (!shot.is_object()) return refuse(problem, "a shot is not an object");
        const Json& side = shot.value("side", Json());
        const Json& think = shot.value("think_ms", Json());
        if (!isSide(side, false) || !think.is_number()) return refuse(problem, "a shot without side or think_ms");
        if (!withinBound(think.get<double>(), RECORD_BOUNDS.maxMs))
            return refuse(problem, "a think_ms out of range: " + think.dump());
        // Discarded shots are counted as well, and a record without shots leaves the list empty.
        d.replyTimes.emplace_back(side.get<int>(), think.get<double>());
    }
    return d;
}

}  // namespace Pebblon::Referee
