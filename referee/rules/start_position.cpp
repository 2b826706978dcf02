/*
 * Turns JSON text into checked start positions and works out earlier end scores that fit one. A
 * file is read whole and parsed as a list, whose entries go through one reader until the first
 * that fails. The reader returns an empty string for success, otherwise a reason, which gains the
 * entry's number and then the file's path on its way out. pastEndScores relies on the reader's
 * checks, so a position filled in by other means must satisfy them too.
 */
#include "referee/rules/start_position.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

// Compares in 64 bits before the caller narrows to int, so 4294967296 is refused rather than cut
// down to 0. A value written 3.0 is a float to the JSON library and fails too.
bool isInt(const Json& v, int low, int high) {
    return v.is_number_integer() && v.get<int64_t>() >= low && v.get<int64_t>() <= high;
}

bool isCoordinate(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

constexpr int MOST_POINTS = 99;

std::string readPosition(const Json& p, int ends, StartPosition* out) {
    if (!p.is_object()) return "not an object";
    out->name = p.value("name", std::string());
    // The null default fails isInt below, so an end must be given; score and hammer may be left
    // out.
    const Json& end = p.value("end", Json());
    const Json& score = p.value("score", Json::array({0, 0}));
    const Json& hammer = p.value("hammer", Json(1));
    if (!isInt(end, 0, ends - 1)) return "end must be a whole number from 0 to " + std::to_string(ends - 1);
    if (!score.is_array() || score.size() != 2 || !isInt(score[0], 0, MOST_POINTS) || !isInt(score[1], 0, MOST_POINTS))
        return "score must be [side 0, side 1], whole numbers from 0";
    if (!isInt(hammer, 0, 1)) return "hammer must be 0 or 1";
    out->end = end.get<int>();
    out->score = {score[0].get<int>(), score[1].get<int>()};
    out->hammer = hammer.get<int>();
    // The hammer passes to the side that did not score: the side without it
    // must have scored last, unless no end has been scored at all.
    const int other = 1 - out->hammer;
    // With hammer 1, [0, 2] is refused, while [0, 0] passes; with hammer 0, [0, 0] is refused.
    if (out->score[other] == 0 && (out->score[out->hammer] > 0 || out->hammer == 0))
        return "side " + std::to_string(other) + " cannot be without the hammer at this score";
    // An end has at most one scoring side, so [3, 2] needs two ends before it and is refused at
    // end 1.
    const int scoringEnds = (out->score[0] > 0) + (out->score[1] > 0);
    if (scoringEnds > out->end) return "that score needs more ends before end " + std::to_string(out->end);
    const Json& stones = p.value("stones", Json::array());
    if (!stones.is_array() || stones.size() >= STONES_PER_END) return "stones must be a list of fewer than 16";
    out->shotsPlayed = static_cast<int>(stones.size());
    for (size_t k = 0; k < stones.size(); ++k) {
        const Json& s = stones[k];
        // A null still uses up its slot and counts in shotsPlayed.
        if (s.is_null()) continue;
        if (!s.is_array() || s.size() != 2 || !isCoordinate(s[0]) || !isCoordinate(s[1]))
            return "stone " + std::to_string(k) + " must be [x, y] or null";
        out->stones[k] = {{s[0].get<double>(), s[1].get<double>()}, true};
        for (size_t j = 0; j < k; ++j)
            if (out->stones[j].inPlay && std::hypot(out->stones[j].at.x - out->stones[k].at.x,
                                                    out->stones[j].at.y - out->stones[k].at.y) < 2 * STONE_RADIUS_M)
                return "stones " + std::to_string(j) + " and " + std::to_string(k) + " overlap";
    }
    return {};
}

}  // namespace

std::vector<int> StartPosition::pastEndScores() const {
    std::vector<int> scores(static_cast<size_t>(end), 0);
    const int sign[2] = {1, -1};
    const int other = 1 - hammer;
    // The hammer side scores first, the other side last, so the hammer ends where it is wanted.
    if (score[other] > 0) scores[end - 1] = sign[other] * score[other];
    // Index end - 2 exists because a score for the hammer side is accepted only when the other
    // side has scored too, which takes two ends. End 4, score [3, 2] and hammer 1 give {0, 0, -2,
    // 3}.
    if (score[hammer] > 0) scores[end - 2] = sign[hammer] * score[hammer];
    return scores;
}

std::optional<std::vector<StartPosition>> parseStartPositions(const std::string& text, int ends, std::string* problem) {
    // The false turns parse exceptions off; bad text comes back as a discarded value instead.
    const Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.empty()) {
        *problem = "not a JSON list of start positions";
        return std::nullopt;
    }
    std::vector<StartPosition> positions(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string why = readPosition(list[i], ends, &positions[i]);
        if (!why.empty()) {
            *problem = "position " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        }
    }
    return positions;
}

std::optional<std::vector<StartPosition>> loadStartPositions(const std::string& path, int ends, std::string* problem) {
    std::ifstream in(path);
    if (!in) {
        *problem = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto positions = parseStartPositions(text.str(), ends, problem);
    if (!positions) *problem = path + ": " + *problem;
    return positions;
}

}  // namespace Pebblon::Referee
