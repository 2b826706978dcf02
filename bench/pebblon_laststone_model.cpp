// pebblon-laststone-model: the player's model's view of a last-stone suite
// run. For each position it throws the reference's best shot and the shot
// the engine played, exactly and with the referee's noise (both shots on the
// same stream), in the referee's physics and in the player's model, and
// scores every throw by the game it decides. A position the engine lost is
// then either a search miss (the model too prefers the best shot) or a model
// miss (the model prefers the engine's shot, the referee the best one).
//
//   pebblon-laststone-model --positions FILE --reference FILE --shots FILE [--throws 256] [--seed 7]
//
// FILE for --shots is what `pebblon-laststone run --shots-out` wrote.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "bench/fidelity_model.h"
#include "bench/laststone_positions.h"
#include "bench/laststone_value.h"

namespace {

using namespace Pebblon;
using Json = nlohmann::json;

// A loss smaller than this is not put down to either cause.
constexpr double MISS_MARGIN = 0.05;

Referee::EndStones asEndStones(const Fidelity::ColourStones& stones) {
    Referee::EndStones out{};
    for (int colour = 0; colour < Fidelity::COLOURS; ++colour)
        for (size_t i = 0; i < stones[colour].size(); ++i)
            out[colour + Fidelity::COLOURS * i] = {stones[colour][i], true};
    return out;
}

double modelValue(const Referee::EndStones& before, const Referee::Shot& shot, const LastStone::ValueSettings& v) {
    const Fidelity::RecordedShot thrown{before, LastStone::LAST_SHOT, shot};
    const Fidelity::ModelThrow t = Fidelity::throwInModel(thrown, Referee::PhysicsModel::Classic, MotionModel::Classic);
    return LastStone::outcomeValue(asEndStones(t.stones), v);
}

struct Values {
    double refereeExact, modelExact, refereeNoisy, modelNoisy;
};

Values valuesOf(const Referee::EndStones& before, const Referee::Shot& shot, int throws, uint64_t stream,
                const LastStone::ValueSettings& v) {
    Referee::SeededRandom random(stream);
    double referee = 0.0, model = 0.0;
    for (int t = 0; t < throws; ++t) {
        const Referee::Shot noisy = Referee::perturbShot(shot, v.noise, random);
        referee += LastStone::exactValue(before, noisy, v);
        model += modelValue(before, noisy, v);
    }
    return {LastStone::exactValue(before, shot, v), modelValue(before, shot, v), referee / throws, model / throws};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The player's model's view of a last-stone suite run"};
    std::string positionsPath, referencePath, shotsPath;
    int throws = 256;
    uint64_t seed = 7;
    app.add_option("--positions", positionsPath, "positions file")->required()->check(CLI::ExistingFile);
    app.add_option("--reference", referencePath, "reference file")->required()->check(CLI::ExistingFile);
    app.add_option("--shots", shotsPath, "the engine's shots (run --shots-out)")->required()->check(CLI::ExistingFile);
    app.add_option("--throws", throws, "noisy throws of each shot")->check(CLI::Range(2, 100000));
    app.add_option("--seed", seed, "seed of the noisy throws");
    CLI11_PARSE(app, argc, argv);

    std::vector<LastStone::Position> positions;
    std::string error;
    if (!LastStone::readPositions(positionsPath, &positions, &error)) {
        std::cerr << error << "\n";
        return 2;
    }
    Json references, shots;
    LastStone::ValueSettings settings;
    try {
        const Json reference = Json::parse(std::ifstream(referencePath));
        references = reference.at("references");
        settings.hammerTrailsBy = reference.at("hammer_trails_by").get<int>();
        settings.hammerExtraEndWin = reference.at("hammer_extra_end_win").get<double>();
        shots = Json::parse(std::ifstream(shotsPath)).at("shots");
        if (references.size() != positions.size() || shots.size() != positions.size())
            throw std::runtime_error("the files hold different numbers of positions");
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }

    std::printf(
        "| position | shot   | referee exact | model exact | referee noisy | model noisy "
        "|\n|---|---|---|---|---|---|\n");
    int searchMisses = 0, modelMisses = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const std::string& id = positions[i].id;
        if (references[i].at("id") != id || shots[i].at("id") != id) {
            std::cerr << "the files do not match at " << id << "\n";
            return 2;
        }
        if (shots[i].at("shot").is_null()) continue;  // no shot in time: nothing to throw
        const uint64_t stream = Referee::mixSeed(seed, i);
        const Values best = valuesOf(positions[i].stones, LastStone::shotFromJson(references[i].at("best_shot")),
                                     throws, stream, settings);
        const Values played =
            valuesOf(positions[i].stones, LastStone::shotFromJson(shots[i].at("shot")), throws, stream, settings);
        for (const auto& [name, v] : {std::pair{"best", best}, std::pair{"engine", played}})
            std::printf("| %-8s | %-6s | %13.3f | %11.3f | %13.3f | %11.3f |\n", id.c_str(), name, v.refereeExact,
                        v.modelExact, v.refereeNoisy, v.modelNoisy);
        if (best.refereeNoisy - played.refereeNoisy <= MISS_MARGIN) continue;
        if (best.modelNoisy > played.modelNoisy + MISS_MARGIN) ++searchMisses;
        else ++modelMisses;
    }
    std::printf("\nlosses over %.2f: %d the model saw (search misses), %d it did not (model misses)\n", MISS_MARGIN,
                searchMisses, modelMisses);
    return 0;
}
