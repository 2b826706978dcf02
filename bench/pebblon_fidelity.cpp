// pebblon-fidelity: how closely the player's model of stone motion follows
// the referee's physics on shots from real games.
//
//   pebblon-fidelity [--physics classic|fcv1] [--games N] [--ends E] [--seed S]
//       plays N games of E ends between the referee's built-in greedy and
//       draw players (default 14 games of 10 ends, seed 1: 2,240
//       shots) and takes every shot from them; under fcv1 the games are
//       the newer servers' (their ice, noise and five-rock rule)
//   pebblon-fidelity [--physics classic|fcv1] --records games.jsonl ...
//       takes the shots of referee records of that physics instead
//   pebblon-fidelity [--physics classic|fcv1] --touching-pairs N [--seed S]
//       makes up N shots at a pair of stones in contact instead (hits on a
//       stone of the pair and draws against it, with the referee's noise),
//       since games on the newer servers' ice seldom leave such a pair
//
// Each shot is thrown as the referee threw it (its noise already applied,
// no more added) from the stones before it, through the player's model and
// through the referee's simulator, and compared per class of shot. On the
// classic ice the table is printed for the model's contact rule before it
// was mended (every pair within contact distance collides at every pass)
// and for the closing rule it plays with now. On the newer servers' ice the
// stones and shots enter the player in those servers' frame, and the table
// is printed for each model of stone motion the player has.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/fidelity_compare.h"
#include "bench/fidelity_pairs.h"
#include "bench/fidelity_shots.h"
#include "bench/fidelity_table.h"
#include "physics/classic/collision.h"
#include "physics/board/zobrist.h"

namespace {

using namespace Pebblon;
using namespace Pebblon::Fidelity;

void printFcv1Tables(const std::vector<RecordedShot>& shots) {
    struct Model {
        MotionModel model;
        const char* title;
    } const models[] = {
        {MotionModel::Classic, "The classic model on the newer servers' ice, through their frame"},
        {MotionModel::Fcv1, "The fcv1 model on the newer servers' ice, through their frame"},
    };
    for (const Model& m : models) {
        FidelityTable table;
        for (const RecordedShot& shot : shots) table.add(compareShot(shot, Referee::PhysicsModel::Fcv1, m.model));
        std::cout << "\n" << m.title << "\n\n";
        table.print(std::cout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Pebblon;
    using namespace Pebblon::Fidelity;

    CLI::App app{"The player's model of stone motion against the referee's physics"};
    int games = 14, ends = 10, touchingPairs = 0;
    uint64_t seed = 1;
    std::vector<std::string> records;
    Referee::PhysicsModel physics = Referee::PhysicsModel::Classic;
    app.add_option("--physics", physics, "the referee's physics the shots are thrown in")
        ->transform(CLI::CheckedTransformer(std::map<std::string, Referee::PhysicsModel>{
            {"classic", Referee::PhysicsModel::Classic}, {"fcv1", Referee::PhysicsModel::Fcv1}}));
    app.add_option("--games", games, "built-in games to play for shots")->check(CLI::PositiveNumber);
    app.add_option("--ends", ends, "ends per built-in game")->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "seed of the built-in games or of the made-up touching pairs");
    CLI::Option* fromRecords =
        app.add_option("--records", records, "referee records (games.jsonl) to take the shots from instead")
            ->check(CLI::ExistingFile);
    app.add_option("--touching-pairs", touchingPairs, "made-up shots at a pair of stones in contact to take instead")
        ->check(CLI::PositiveNumber)
        ->excludes(fromRecords);
    CLI11_PARSE(app, argc, argv);

    const bool fcv1 = physics == Referee::PhysicsModel::Fcv1;
    std::vector<RecordedShot> shots;
    if (touchingPairs > 0) {
        shots = touchingPairShots(touchingPairs, physics, seed);
        std::cout << "Shots at a touching pair, made up with seed " << seed << " under "
                  << Referee::physicsName(physics) << ": " << shots.size()
                  << " (the touching-pair row counts those that moved a stone of the pair)\n";
    } else if (records.empty()) {
        const Referee::GameProfile profile =
            fcv1 ? Referee::GameProfile{physics, Referee::RuleSet::FiveRock} : Referee::GameProfile{};
        shots = shotsFromBuiltinGames(games, ends, seed, profile);
        std::cout << "Shots of " << games << " games of " << ends << " ends, builtin:greedy vs builtin:draw, seed "
                  << seed << (fcv1 ? ", fcv1 five-rock" : "") << ": " << shots.size() << "\n";
    } else {
        RecordsSkipped skipped;
        for (const std::string& path : records)
            if (!shotsFromRecords(path, physics, &shots, &skipped)) {
                std::cerr << "cannot read " << path << "\n";
                return 2;
            }
        std::cout << "Shots of " << records.size() << " records file(s): " << shots.size();
        if (skipped.malformed) std::cout << " (" << skipped.malformed << " malformed line(s) skipped)";
        if (skipped.otherPhysics)
            std::cout << " (" << skipped.otherPhysics << " game(s) of another physics than "
                      << Referee::physicsName(physics) << " skipped)";
        std::cout << "\n";
        if (shots.empty() && skipped.otherPhysics) {
            std::cerr << "no shots of " << Referee::physicsName(physics) << " games: choose the records' --physics\n";
            return 2;
        }
    }

    const TouchingCensus census = touchingCensus(shots);
    std::printf(
        "Positions before a shot with two or more stones: %d; holding a pair within contact distance: %d"
        " (%.1f%%)",
        census.positions, census.withPair, census.positions ? 100.0 * census.withPair / census.positions : 0.0);
    if (census.withPair)
        std::printf(", surface gaps %.2f to %.2f mm", 1000.0 * census.smallestGap, 1000.0 * census.largestGap);
    std::printf("\n");
    std::fflush(stdout);

    if (fcv1) {
        printFcv1Tables(shots);
        return 0;
    }
    struct Rule {
        FastSimulator::ContactRule rule;
        const char* title;
    } const rules[] = {
        {FastSimulator::ContactRule::EveryContact, "Before: every pair within contact distance collides at every pass"},
        {FastSimulator::ContactRule::Closing, "Now: only pairs that approach each other collide"},
    };
    for (const Rule& r : rules) {
        FidelityTable table;
        for (const RecordedShot& shot : shots)
            table.add(compareShot(shot, Referee::PhysicsModel::Classic, MotionModel::Classic, r.rule));
        std::cout << "\n" << r.title << "\n\n";
        table.print(std::cout);
    }
    return 0;
}
