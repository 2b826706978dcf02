/*
 * Builds the last-stone problem set and moves it to and from JSON. Recorded shots from built-in
 * games are filtered down to boards worth deciding, sorted into two kinds by the smallest gap
 * between stones, and numbered within each kind. The writer and reader share one layout in which a
 * stone's array index is its slot, so a change to either must be matched in the other.
 */
#include "bench/laststone_positions.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "bench/fidelity_shots.h"
#include "referee/rules/rules.h"

namespace Pebblon::LastStone {

using Json = nlohmann::json;

double smallestGap(const Referee::EndStones& stones) {
    // Infinity survives when no pair is in play, so such a board never passes a "gap at most"
    // test.
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < Referee::STONES_PER_END; ++i)
        for (int j = i + 1; j < Referee::STONES_PER_END; ++j) {
            if (!stones[i].inPlay || !stones[j].inPlay) continue;
            const double centres = std::hypot(stones[i].at.x - stones[j].at.x, stones[i].at.y - stones[j].at.y);
            // Centre distance less one radius for each stone leaves the gap between surfaces;
            // touching stones give about 0.
            smallest = std::min(smallest, centres - 2.0 * Referee::STONE_RADIUS_M);
        }
    return smallest;
}

namespace {

int stonesInPlay(const Referee::EndStones& stones) {
    int n = 0;
    for (const Referee::SlotStone& s : stones) n += s.inPlay ? 1 : 0;
    return n;
}

// Worth asking: enough stones to matter, and the hammer does not already
// count a stone, so that the last shot has to make its score.
bool isProblem(const Referee::EndStones& stones) {
    // endScore counts for the side throwing first in the end; the hammer is the other.
    return stonesInPlay(stones) >= MIN_STONES_IN_PLAY && -Referee::endScore(suitePhysics(), stones) <= 0;
}

// The index counts from zero and the name from one: "close" with index 6 gives "close-07". Two
// digits are a minimum, so index 99 gives "close-100".
std::string numbered(const std::string& kind, size_t index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "-%02zu", index + 1);
    return kind + buffer;
}

}  // namespace

std::vector<Position> positionsFromBuiltinGames(int perKind, int ends, int games, uint64_t seed) {
    std::vector<Position> close, open;
    for (int game = 0; game < games; ++game) {
        // Both kinds must be full before stopping, because one usable board can only fill one of
        // them.
        if (static_cast<int>(close.size()) >= perKind && static_cast<int>(open.size()) >= perKind) break;
        for (const Fidelity::RecordedShot& shot : Fidelity::shotsFromBuiltinGame(game, ends, seed)) {
            if (shot.slot != LAST_SHOT || !isProblem(shot.before)) continue;
            const bool isClose = smallestGap(shot.before) <= CLOSE_GAP_M;
            std::vector<Position>& bucket = isClose ? close : open;
            // A full kind drops its surplus while later shots can still fill the other.
            if (static_cast<int>(bucket.size()) >= perKind) continue;
            const std::string kind = isClose ? "close" : "open";
            // The bucket's size before the insertion is the new position's index, which keeps
            // numbering gapless within a kind.
            bucket.push_back({numbered(kind, bucket.size()), kind, shot.before});
        }
    }
    close.insert(close.end(), open.begin(), open.end());
    return close;
}

void writePositions(const std::string& path, const std::vector<Position>& positions, const std::string& madeBy) {
    Json list = Json::array();
    for (const Position& p : positions) {
        Json stones = Json::array();
        for (const Referee::SlotStone& s : p.stones)
            stones.push_back(s.inPlay ? Json::array({s.at.x, s.at.y}) : Json(nullptr));
        list.push_back({{"id", p.id}, {"kind", p.kind}, {"stones", stones}});
    }
    const Json file = {{"made_by", madeBy},
                       {"frame", "server coordinates in metres; slot k is the k-th stone of the end, null out of play"},
                       {"positions", list}};
    std::ofstream(path) << file.dump(1) << "\n";
}

// Appends to the vector without clearing it, so positions read before a failure stay there.
bool readPositions(const std::string& path, std::vector<Position>* positions, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    try {
        const Json file = Json::parse(in);
        for (const Json& p : file.at("positions")) {
            Position position{p.at("id").get<std::string>(), p.at("kind").get<std::string>(), {}};
            const Json& stones = p.at("stones");
            // Checked before the loop because indexing a const JSON array past its end is
            // undefined; the throw becomes the error text below.
            if (stones.size() != Referee::STONES_PER_END) throw std::runtime_error("a position needs 16 slots");
            for (int k = 0; k < Referee::STONES_PER_END; ++k) {
                // Skipping leaves the slot's value-initialised entry, and later stones keep their
                // own slot numbers.
                if (stones[k].is_null()) continue;
                const double x = stones[k].at(0).get<double>(), y = stones[k].at(1).get<double>();
                if (!std::isfinite(x) || !std::isfinite(y)) throw std::runtime_error("a stone off the sheet");
                position.stones[k] = {{x, y}, true};
            }
            positions->push_back(position);
        }
    } catch (const std::exception& e) {
        *error = path + ": " + e.what();
        return false;
    }
    return true;
}

Json shotToJson(const Referee::Shot& shot) { return Json::array({shot.vx, shot.vy, shot.spin}); }

// Element order must match shotToJson; at() throws on a short array.
Referee::Shot shotFromJson(const Json& shot) {
    return {shot.at(0).get<double>(), shot.at(1).get<double>(), shot.at(2).get<int>()};
}

}  // namespace Pebblon::LastStone
