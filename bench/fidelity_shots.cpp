#include "bench/fidelity_shots.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

#include "referee/protocol/text/text_seats.h"
#include "referee/protocol/text/builtin_text_players.h"
#include "referee/physics/execution_noise.h"

namespace Pebblon::Fidelity {

using Referee::EndStones;
using Json = nlohmann::json;

namespace {

// Built-in players answer at once; the clock only has to outlast the game.
constexpr int64_t BUILTIN_THINKING_MS = 3600 * 1000;

// The stones a record lists after a shot: [x, y] in play, null out of play.
EndStones stonesFromJson(const Json& after) {
    EndStones stones{};
    for (int k = 0; k < Referee::STONES_PER_END && k < static_cast<int>(after.size()); ++k) {
        const Json& s = after.at(k);
        if (!s.is_array()) continue;
        stones[k] = {{s.at(0).get<double>(), s.at(1).get<double>()}, true};
    }
    return stones;
}

// The physics a game line was played under, none when it names one this
// program does not know: records written before the referee knew another
// game are of the classic one. Throws on a line that is not a game record.
std::optional<Referee::PhysicsModel> physicsOf(const Json& game) {
    return Referee::physicsFromName(game.at("settings").value("physics", std::string("classic")));
}

Referee::EndContext endContext(int end, int shot, int side) { return {end, Referee::hammerOfSlot(shot, side)}; }

// The shots of one game line; throws on a line that is not such a record.
void appendShotsOfGame(const Json& game, std::vector<RecordedShot>* out) {
    EndStones before{};
    int end = -1;
    for (const Json& s : game.at("shots")) {
        const Json& thrown = s.at("thrown");
        if (s.at("end").get<int>() != end) {
            end = s.at("end").get<int>();
            before = EndStones{};
        }
        const int shot = s.at("shot").get<int>();
        if (!s.at("discarded").get<bool>())
            out->push_back({before,
                            shot,
                            {thrown.at(0).get<double>(), thrown.at(1).get<double>(), thrown.at(2).get<int>()},
                            endContext(end, shot, s.at("side").get<int>())});
        before = stonesFromJson(s.at("after"));
    }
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
        if (!s.discarded) out->push_back({before, s.shot, s.thrown, endContext(s.end, s.shot, s.side)});
        before = s.after;
    }
}

std::vector<RecordedShot> shotsFromBuiltinGame(int index, int ends, uint64_t seed,
                                               const Referee::GameProfile& profile) {
    Referee::GameSettings settings;
    settings.ends = ends;
    settings.thinkingTimeMs = BUILTIN_THINKING_MS;
    settings.profile = profile;
    Referee::GreedyPlayer greedy("greedy", profile);
    Referee::DrawPlayer draw("draw", profile);
    Referee::Player& side0 = index % 2 == 0 ? static_cast<Referee::Player&>(greedy) : draw;
    Referee::Player& side1 = index % 2 == 0 ? static_cast<Referee::Player&>(draw) : greedy;
    const Referee::GameRecord record =
        Referee::playGame(side0, side1, settings, Referee::mixSeed(seed, static_cast<uint64_t>(index)), {});
    std::vector<RecordedShot> shots;
    appendShots(record, &shots);
    return shots;
}

std::vector<RecordedShot> shotsFromBuiltinGames(int games, int ends, uint64_t seed,
                                                const Referee::GameProfile& profile) {
    std::vector<RecordedShot> shots;
    for (int g = 0; g < games; ++g) {
        const std::vector<RecordedShot> game = shotsFromBuiltinGame(g, ends, seed, profile);
        shots.insert(shots.end(), game.begin(), game.end());
    }
    return shots;
}

bool shotsFromRecords(const std::string& path, Referee::PhysicsModel physics, std::vector<RecordedShot>* out,
                      RecordsSkipped* skipped) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::vector<RecordedShot> shots;
        try {
            const Json game = Json::parse(line);
            const std::optional<Referee::PhysicsModel> played = physicsOf(game);
            if (!played) {
                ++skipped->malformed;
                continue;
            }
            if (*played != physics) {
                ++skipped->otherPhysics;
                continue;
            }
            appendShotsOfGame(game, &shots);
        } catch (const Json::exception&) {
            ++skipped->malformed;
            continue;
        }
        out->insert(out->end(), shots.begin(), shots.end());
    }
    return true;
}

}  // namespace Pebblon::Fidelity
