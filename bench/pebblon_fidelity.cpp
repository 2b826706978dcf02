// pebblon-fidelity: how closely the player's model of stone motion follows
// the referee's physics on shots from real games.
//
//   pebblon-fidelity [--games N] [--ends E] [--seed S]
//       plays N games of E ends between the referee's built-in greedy and
//       draw players (default 14 games of 10 ends, seed 1: 2,240
//       shots) and takes every shot from them
//   pebblon-fidelity --records games.jsonl ...
//       takes the shots of referee records instead
//
// Each shot is thrown as the referee threw it (its noise already applied,
// no more added) from the stones before it, through the player's model and
// through the referee's simulator, and compared per class of shot. The table
// is printed for the model's contact rule before it was mended (every pair
// within contact distance collides at every pass) and for the closing rule
// it plays with now.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/fidelity_compare.h"
#include "bench/fidelity_shots.h"
#include "bench/fidelity_table.h"
#include "physics/collision.h"
#include "physics/sim_tables.h"
#include "physics/zobrist.h"

int main(int argc, char** argv) {
    using namespace Pebblon;
    using namespace Pebblon::Fidelity;

    CLI::App app{"The player's model of stone motion against the referee's physics"};
    int games = 14, ends = 10;
    uint64_t seed = 1;
    std::vector<std::string> records;
    app.add_option("--games", games, "built-in games to play for shots")->check(CLI::PositiveNumber);
    app.add_option("--ends", ends, "ends per built-in game")->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "seed of the built-in games");
    app.add_option("--records", records, "referee records (games.jsonl) to take the shots from instead")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    std::vector<RecordedShot> shots;
    if (records.empty()) {
        shots = shotsFromBuiltinGames(games, ends, seed);
        std::cout << "Shots of " << games << " games of " << ends << " ends, builtin:greedy vs builtin:draw, seed "
                  << seed << ": " << shots.size() << "\n";
    } else {
        int malformed = 0;
        for (const std::string& path : records)
            if (!shotsFromRecords(path, &shots, &malformed)) {
                std::cerr << "cannot read " << path << "\n";
                return 2;
            }
        std::cout << "Shots of " << records.size() << " records file(s): " << shots.size();
        if (malformed) std::cout << " (" << malformed << " malformed line(s) skipped)";
        std::cout << "\n";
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

    FastSimulator::buildSimulatorTablesOnce();
    struct Rule {
        FastSimulator::ContactRule rule;
        const char* title;
    } const rules[] = {
        {FastSimulator::ContactRule::EveryContact, "Before: every pair within contact distance collides at every pass"},
        {FastSimulator::ContactRule::Closing, "Now: only pairs that approach each other collide"},
    };
    for (const Rule& r : rules) {
        FastSimulator::setContactRule(r.rule);
        FidelityTable table;
        for (const RecordedShot& shot : shots) table.add(compareShot(shot));
        std::cout << "\n" << r.title << "\n\n";
        table.print(std::cout);
    }
    FastSimulator::setContactRule(FastSimulator::ContactRule::Closing);
    return 0;
}
