// What the search works on besides its boards and its root: the
// transposition tables, the evaluation tables, the game played (its rules and
// its ice), the end-reward table of the decision, every worker's random
// sources and shot state, and the workers' event counts. The player's
// context owns one;
// the move decision lends it to its workers, each of which sees it through a
// Worker of its own.
#pragma once

#include <memory>

#include "eval/eval_tables.h"
#include "physics/classic/classic_ice.h"
#include "physics/classic/sim_tables.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/fcv1/fcv1_noise.h"
#include "physics/game_profile.h"
#include "physics/game_rules.h"
#include "physics/ice.h"
#include "search/random.h"
#include "search/search_counters.h"
#include "search/transposition.h"
#include "search/workers.h"

namespace Pebblon::Brumo {

struct SearchContext {
    // Null when the memory cannot be reserved.
    static std::unique_ptr<SearchContext> create(const EvalTables& eval, const FastSimulator::ClassicTables& classic);

    SearchTables& tables;
    const EvalTables& eval;
    // The classic ice, on the tables the player's context owns.
    const ClassicIce classicIce;
    // The game played, set before the first decision of a game (playGame)
    // and read-only while workers run.
    GameRules rules = STANDARD_RULES;
    MotionModel model = MotionModel::Classic;
    // The fcv1 ice's tables and noise, built the first time a game on that
    // ice is set up (the servers do not time the set-up) and kept for the
    // process.
    std::unique_ptr<Fcv1Model> fcv1;

    // Sets the game the next decisions play: its rules and its ice, the
    // fcv1 ice throwing with `fcv1Noise` when the profile plays it. Called
    // between games only, while no worker runs.
    void playGame(const GameProfile& profile, const Fcv1NoiseSettings& fcv1Noise);

    // The ice the boards of the game in play are on (the classic one until
    // a game is set).
    const Ice& boardIce() const { return *boardIce_; }
    // Written by the answering thread before the workers start, read-only
    // while they run.
    EndRewardTable dTmpEndReward{};
    // Worker i touches only thread_tools[i] while a search runs.
    ThreadTools thread_tools[WORKER_COUNT]{};
    // What the workers counted, in a build with search counters.
    SearchCountTotals countTotals;

    SearchContext(std::unique_ptr<SearchTables> owned, const EvalTables& evalTables,
                  const FastSimulator::ClassicTables& classicTables)
        : tables(*owned), eval(evalTables), classicIce(classicTables), ownedTables_(std::move(owned)) {}

private:
    const Ice* boardIce_ = &classicIce;
    std::unique_ptr<SearchTables> ownedTables_;
};

// One worker's view of the search: its own tools, and what all workers share.
struct Worker {
    ThreadTools& tools;
    SearchContext& search;

    // R[c][s + 8]: reward of end score s (colour 0's view) for colour c.
    double endReward(int colour, int endScore) const { return search.dTmpEndReward[colour][endScoreSlot(endScore)]; }
};

}  // namespace Pebblon::Brumo
