#include "bench/fidelity_shots.h"

#include <fstream>

#include "referee/builtin_players.h"
#include "referee/execution_noise.h"
#include "referee/json.h"

namespace Pebblon::Fidelity {

using Referee::EndStones;
using Referee::JsonValue;

namespace {

// Built-in players answer at once; the clock only has to outlast the game.
constexpr int64_t BUILTIN_THINKING_MS = 3600 * 1000;

EndStones stonesFromJson(const JsonValue& after) {
    EndStones stones{};
    for (int k = 0; k < Referee::STONES_PER_END; ++k) {
        const JsonValue& s = after.at(k);
        if (s.kind != JsonValue::Kind::Array) continue;
        stones[k] = {{s.at(0).number, s.at(1).number}, true};
    }
    return stones;
}

}  // namespace

void appendShots(const Referee::GameRecord& game, std::vector<RecordedShot>* out) {
    EndStones before{};
    int end = -1;
    for (const Referee::ShotRecord& s : game.shots) {
        if (s.end != end) {
            end = s.end;
            before = EndStones{};
        }
        if (!s.discarded) out->push_back({before, s.shot, s.thrown});
        before = s.after;
    }
}

std::vector<RecordedShot> shotsFromBuiltinGames(int games, int ends, uint64_t seed) {
    Referee::GameSettings settings;
    settings.ends = ends;
    settings.thinkingTimeMs = BUILTIN_THINKING_MS;
    std::vector<RecordedShot> shots;
    for (int g = 0; g < games; ++g) {
        Referee::GreedyPlayer greedy("greedy");
        Referee::DrawPlayer draw("draw");
        Referee::Player& side0 = g % 2 == 0 ? static_cast<Referee::Player&>(greedy) : draw;
        Referee::Player& side1 = g % 2 == 0 ? static_cast<Referee::Player&>(draw) : greedy;
        const Referee::GameRecord record =
            Referee::playGame(side0, side1, settings, Referee::mixSeed(seed, static_cast<uint64_t>(g)), {});
        appendShots(record, &shots);
    }
    return shots;
}

bool shotsFromRecords(const std::string& path, std::vector<RecordedShot>* out, int* malformed) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        JsonValue game;
        if (!Referee::parseJson(line, &game) || game["shots"].kind != JsonValue::Kind::Array) {
            ++*malformed;
            continue;
        }
        EndStones before{};
        int end = -1;
        for (const JsonValue& s : game["shots"].items) {
            const JsonValue& thrown = s["thrown"];
            if (s["after"].kind != JsonValue::Kind::Array || thrown.kind != JsonValue::Kind::Array) {
                ++*malformed;
                break;
            }
            if (static_cast<int>(s["end"].number) != end) {
                end = static_cast<int>(s["end"].number);
                before = EndStones{};
            }
            if (!s["discarded"].boolean)
                out->push_back({before, static_cast<int>(s["shot"].number),
                                {thrown.at(0).number, thrown.at(1).number, static_cast<int>(thrown.at(2).number)}});
            before = stonesFromJson(s["after"]);
        }
    }
    return true;
}

}  // namespace Pebblon::Fidelity
