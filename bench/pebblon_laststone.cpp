// pebblon-laststone: the last-stone suite, a fast low-noise measure of the
// decision an engine makes with the end's last stone.
//
//   pebblon-laststone make --out FILE [--per-kind 20] [--games 60] [--ends 10] [--seed 1]
//       takes the positions before the last shot of ends of the referee's
//       built-in games: the first PER-KIND with two stones within 3 cm of
//       each other ("close") and the first PER-KIND of the others ("open")
//   pebblon-laststone reference --positions FILE --out FILE [--threads 2] [--seed 1] [--hit-weights 3,10,25]
//       finds each position's best shot by an exhaustive one-ply search in
//       the referee's physics with its noise
//   pebblon-laststone run --positions FILE --reference FILE --engine CMD [--clock-ms 2000] [--shots-out FILE]
//       asks the engine for its last shot in each position, throws it with
//       the referee's noise on the reference's final stream, and prints the
//       engine's share of the best value overall and per kind, and how many
//       positions it played within 0.05 of the best
//   pebblon-laststone ceiling --positions FILE --reference FILE --within FILE
//       the same measure of the best shots of another reference, say one
//       limited to the shots a player can throw: the most such a player
//       could reach
//
// The value of a shot is the game it decides: the hammer throws the last stone
// of the last end of a game it trails by one (--trails-by), a win 1, a loss 0,
// a tie the hammer's chance in the extra end that follows.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "bench/laststone_engine.h"
#include "bench/laststone_positions.h"
#include "bench/laststone_reference.h"

namespace {

using namespace Pebblon;
using namespace Pebblon::LastStone;
using Json = nlohmann::json;

constexpr uint64_t SCREEN_STREAM = 1;
constexpr uint64_t FINAL_STREAM = 2;
constexpr double NEAR_BEST = 0.05;  // a decision this close to the best value counts as found

uint64_t streamSeed(uint64_t seed, size_t position, uint64_t stream) {
    return Referee::mixSeed(seed, static_cast<uint64_t>(position), stream);
}

std::string commandLine(int argc, char** argv) {
    std::string line = "pebblon-laststone";
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    return line;
}

int makeCommand(const std::string& out, int perKind, int games, int ends, uint64_t seed, const std::string& madeBy) {
    const std::vector<Position> positions = positionsFromBuiltinGames(perKind, ends, games, seed);
    writePositions(out, positions, madeBy);
    std::cout << positions.size() << " positions written to " << out << "\n";
    return static_cast<int>(positions.size()) == 2 * perKind ? 0 : 1;
}

int referenceCommand(const std::string& positionsPath, const std::string& out, int threads, uint64_t seed,
                     const ReferenceSettings& settings, const ValueSettings& values, const std::string& madeBy) {
    std::vector<Position> positions;
    std::string error;
    if (!readPositions(positionsPath, &positions, &error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::vector<Reference> references(positions.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < positions.size(); i = next++) {
            references[i] = findReference(positions[i].stones, settings, values, streamSeed(seed, i, SCREEN_STREAM),
                                          streamSeed(seed, i, FINAL_STREAM));
            std::fprintf(stderr, "%s: %.3f (grid %.3f)\n", positions[i].id.c_str(), references[i].value.mean,
                         references[i].bestExactValue);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();

    Json list = Json::array();
    for (size_t i = 0; i < positions.size(); ++i)
        list.push_back({{"id", positions[i].id},
                        {"best_shot", shotToJson(references[i].best)},
                        {"value", references[i].value.mean},
                        {"standard_error", references[i].value.standardError},
                        {"best_exact_value", references[i].bestExactValue},
                        {"grid_shots", references[i].gridShots}});
    const Json file = {{"made_by", madeBy},
                       {"seed", seed},
                       {"final_throws", settings.finalThrows},
                       {"hit_weights_past_tee_m", settings.hitWeightsPastTeeM},
                       {"hammer_trails_by", values.hammerTrailsBy},
                       {"hammer_extra_end_win", values.hammerExtraEndWin},
                       {"references", list}};
    std::ofstream(out) << file.dump(1) << "\n";
    std::cout << positions.size() << " references written to " << out << "\n";
    return 0;
}

struct Tally {
    double engine = 0.0, best = 0.0;
    int positions = 0, nearBest = 0;
    void add(double engineValue, double bestValue) {
        engine += engineValue;
        best += bestValue;
        ++positions;
        if (bestValue - engineValue <= NEAR_BEST) ++nearBest;
    }
};

void printTally(const std::string& name, const Tally& t) {
    std::printf("| %-8s | %9d | %12.4f | %12.4f | %7.2f%% | %14d |\n", name.c_str(), t.positions,
                t.engine / t.positions, t.best / t.positions, 100.0 * t.engine / t.best, t.nearBest);
}

// Where each position's shot comes from; no shot (an engine out of time)
// values the end as lost and says why in error.
using ShotSource = std::function<std::optional<Referee::Shot>(size_t position, std::string* error)>;

ValueSettings valueSettingsOf(const Json& reference) {
    ValueSettings values;
    values.hammerTrailsBy = reference.at("hammer_trails_by").get<int>();
    values.hammerExtraEndWin = reference.at("hammer_extra_end_win").get<double>();
    return values;
}

// Reads a reference file and checks that it holds a reference for each
// position and the settings its values were found with.
bool readReference(const std::string& path, size_t positions, Json* reference) {
    try {
        std::ifstream in(path);
        *reference = Json::parse(in);
        if (reference->at("references").size() != positions)
            throw std::runtime_error("the reference holds another number of positions");
        reference->at("seed").get<uint64_t>();
        reference->at("final_throws").get<int>();
        valueSettingsOf(*reference);
    } catch (const std::exception& e) {
        std::cerr << path << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

// Throws each position's shot with the referee's noise on the reference's
// final stream and prints the share of the best value overall and per kind.
// Each position's shot and value go to `played` when it is given. Returns
// the positions without a shot, or -1 when the reference does not match the
// positions.
int scoreShots(const std::vector<Position>& positions, const Json& reference, const ShotSource& shotFor, Json* played) {
    const uint64_t seed = reference.at("seed").get<uint64_t>();
    const int throws = reference.at("final_throws").get<int>();
    const ValueSettings values = valueSettingsOf(reference);
    std::map<std::string, Tally> byKind;
    Tally all;
    int failures = 0;
    std::string error;
    std::printf("| position | shot value | best value |   gap  |\n|---|---|---|---|\n");
    for (size_t i = 0; i < positions.size(); ++i) {
        const Json& ref = reference["references"][i];
        if (ref.at("id").get<std::string>() != positions[i].id) {
            std::cerr << "the reference does not match the positions at " << positions[i].id << "\n";
            return -1;
        }
        const double best = ref.at("value").get<double>();
        const std::optional<Referee::Shot> shot = shotFor(i, &error);
        double value = 0.0;  // no shot: the end is lost
        if (shot)
            value = noisyValue(positions[i].stones, *shot, throws, streamSeed(seed, i, FINAL_STREAM), values).mean;
        else {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", positions[i].id.c_str(), error.c_str());
        }
        std::printf("| %-8s | %10.4f | %10.4f | %+6.3f |\n", positions[i].id.c_str(), value, best, value - best);
        if (played)
            played->push_back({{"id", positions[i].id},
                               {"shot", shot ? shotToJson(*shot) : Json(nullptr)},
                               {"value", value},
                               {"best_value", best}});
        all.add(value, best);
        byKind[positions[i].kind].add(value, best);
    }
    std::printf(
        "\n| kind     | positions |   shot value |   best value |   share | within %.2f |\n|---|---|---|---|---|---|\n",
        NEAR_BEST);
    for (const auto& [kind, tally] : byKind) printTally(kind, tally);
    printTally("all", all);
    return failures;
}

int runCommand(const std::string& positionsPath, const std::string& referencePath, const std::string& engineCommand,
               int64_t clockMs, const std::string& stderrPath, const std::string& shotsOut) {
    std::vector<Position> positions;
    std::string error;
    if (!readPositions(positionsPath, &positions, &error)) {
        std::cerr << error << "\n";
        return 2;
    }
    Json reference;
    if (!readReference(referencePath, positions.size(), &reference)) return 2;
    const ValueSettings values = valueSettingsOf(reference);

    Engine engine;
    if (!engine.start(engineCommand, stderrPath, &error)) {
        std::cerr << "engine: " << error << "\n";
        return 2;
    }
    Json played = Json::array();
    const int failures = scoreShots(
        positions, reference,
        [&](size_t i, std::string* why) {
            return engine.lastShot(positions[i].stones, values.hammerTrailsBy, clockMs, why);
        },
        &played);
    engine.stop();
    if (failures < 0) return 2;
    if (failures) std::printf("\n%d position(s) without a shot in time (valued 0)\n", failures);
    if (!shotsOut.empty())
        std::ofstream(shotsOut) << Json{{"engine", engineCommand}, {"clock_ms", clockMs}, {"shots", played}}.dump(1)
                                << "\n";
    return 0;
}

// The share a player limited to another reference's shots could reach at
// best: each position's best shot of `within` valued against `reference`.
int ceilingCommand(const std::string& positionsPath, const std::string& referencePath, const std::string& withinPath) {
    std::vector<Position> positions;
    std::string error;
    if (!readPositions(positionsPath, &positions, &error)) {
        std::cerr << error << "\n";
        return 2;
    }
    Json reference, within;
    if (!readReference(referencePath, positions.size(), &reference) ||
        !readReference(withinPath, positions.size(), &within))
        return 2;
    std::vector<Referee::Shot> bestShots;
    try {
        for (size_t i = 0; i < positions.size(); ++i) {
            const Json& r = within.at("references").at(i);
            if (r.at("id").get<std::string>() != positions[i].id)
                throw std::runtime_error("does not match the positions at " + positions[i].id);
            bestShots.push_back(shotFromJson(r.at("best_shot")));
        }
    } catch (const std::exception& e) {
        std::cerr << withinPath << ": " << e.what() << "\n";
        return 2;
    }
    const int failures = scoreShots(
        positions, reference, [&](size_t i, std::string*) { return std::optional<Referee::Shot>(bestShots[i]); },
        nullptr);
    return failures == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The last-stone suite: an engine's last-shot decisions against an exhaustive one-ply search"};
    app.require_subcommand(1);
    const std::string madeBy = commandLine(argc, argv);

    CLI::App* make = app.add_subcommand("make", "take suite positions from the referee's built-in games");
    std::string makeOut;
    int perKind = 20, games = 60, ends = 10;
    uint64_t makeSeed = 1;
    make->add_option("--out", makeOut, "positions file to write")->required();
    make->add_option("--per-kind", perKind, "positions of each kind")->check(CLI::PositiveNumber);
    make->add_option("--games", games, "built-in games to take them from")->check(CLI::PositiveNumber);
    make->add_option("--ends", ends, "ends per built-in game")->check(CLI::PositiveNumber);
    make->add_option("--seed", makeSeed, "seed of the built-in games");

    CLI::App* ref = app.add_subcommand("reference", "find each position's best shot by a one-ply search");
    std::string refPositions, refOut;
    int threads = 2;
    uint64_t refSeed = 1;
    ReferenceSettings settings;
    ValueSettings values;
    ref->add_option("--positions", refPositions, "positions file")->required()->check(CLI::ExistingFile);
    ref->add_option("--out", refOut, "reference file to write")->required();
    ref->add_option("--threads", threads, "positions searched at once")->check(CLI::PositiveNumber);
    ref->add_option("--seed", refSeed, "seed of the noisy throws");
    ref->add_option("--trails-by", values.hammerTrailsBy, "points the hammer trails by before the last end")
        ->check(CLI::Range(0, 7));
    ref->add_option("--draw-step-across", settings.drawStepAcrossM, "m between draw targets across");
    ref->add_option("--draw-step-along", settings.drawStepAlongM, "m between draw targets along");
    ref->add_option("--hit-step-across", settings.hitStepAcrossM, "m between hit lines");
    ref->add_option("--hit-weights", settings.hitWeightsPastTeeM,
                    "the hits' weights: m past the tee where each would stop on empty ice")
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    ref->add_option("--screen-keep", settings.screenKeep, "candidates thrown with noise");
    ref->add_option("--screen-throws", settings.screenThrows, "noisy throws of each");
    ref->add_option("--final-keep", settings.finalKeep, "candidates thrown again");
    ref->add_option("--final-throws", settings.finalThrows, "noisy throws of each of those");

    CLI::App* run = app.add_subcommand("run", "measure an engine on the suite");
    std::string runPositions, runReference, engineCommand, stderrPath = "/dev/null", shotsOut;
    int64_t clockMs = 2000;
    run->add_option("--positions", runPositions, "positions file")->required()->check(CLI::ExistingFile);
    run->add_option("--reference", runReference, "reference file")->required()->check(CLI::ExistingFile);
    run->add_option("--engine", engineCommand, "engine command (line protocol)")->required();
    run->add_option("--clock-ms", clockMs, "the engine's clock for its last shot")->check(CLI::PositiveNumber);
    run->add_option("--engine-stderr", stderrPath, "where the engine's standard error goes");
    run->add_option("--shots-out", shotsOut, "file to write each position's engine shot and value to (JSON)");

    CLI::App* ceiling =
        app.add_subcommand("ceiling", "the best share within another reference's shots (say, the player's reach)");
    std::string ceilingPositions, ceilingReference, ceilingWithin;
    ceiling->add_option("--positions", ceilingPositions, "positions file")->required()->check(CLI::ExistingFile);
    ceiling->add_option("--reference", ceilingReference, "reference file the shots are valued against")
        ->required()
        ->check(CLI::ExistingFile);
    ceiling->add_option("--within", ceilingWithin, "reference file whose best shots are played")
        ->required()
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    if (*make) return makeCommand(makeOut, perKind, games, ends, makeSeed, madeBy);
    if (*ref) return referenceCommand(refPositions, refOut, threads, refSeed, settings, values, madeBy);
    if (*ceiling) return ceilingCommand(ceilingPositions, ceilingReference, ceilingWithin);
    return runCommand(runPositions, runReference, engineCommand, clockMs, stderrPath, shotsOut);
}
