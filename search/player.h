// MoveDecision: turns what the server told of the match into one shot.
//
// A decision builds the position, asks the strategy for named candidates,
// plays a candidate at once when the strategy says so or when the clock is
// too short to search, and otherwise searches a root made of the
// candidates' cells (and, late in the end, of the whole shot space) with the
// search workers, then sends a shot drawn in the best cell found.
//
// Map of the search: who calls whom, file by file
//
//   MoveDecision::decide                          player.cpp
//     finishSearch -> WorkerCrew::joinAll          worker_crew.cpp  the last reply's late workers
//     setUpBoard: setUpBoardHeader,                player_board.cpp
//       chooseEndPlans (shots 0 and 1),            strategy/end_plans.cpp
//       placeReceivedStones                        player_board.cpp
//     pushKillerRoot                               strategy/push_killer_root.cpp
//     thinkingBudgetMs                             player_budget.cpp
//     immediateCandidate / unsearchedShot          player_candidates.cpp  no search
//     addRootChildren                              player_candidates.cpp  root cells
//     runWorkers -> WorkerCrew::start, awaitAll    worker_crew.cpp
//       mc_thread, one per worker                  root.cpp
//         iterate: selectRootCell, a private copy of the root board
//           divisionFor -> dive_try_child          division.cpp   shot space, mvTT records
//             RecursiveDivChild::selectSubCell     div_record.cpp
//           do_uct (root form)                     uct.cpp        one playout to the end of the end
//             ThinkBoard::makeMove                 physics/       noise, free paths, collisions
//             updateAfterShot, cutOff              uct.cpp
//             nodeForPosition -> lookupBoard       uct.cpp, transposition.cpp  bdTT nodes
//             dive_try_node -> finerNode,          division.cpp
//               nodeStep -> genKiller,             strategy/gen_killer.cpp, named_shots.cpp
//               do_uct (node form)                 uct.cpp
//             policyShot                           uct.cpp        below the tree levels
//           RecursiveDivChild::recordResult        div_record.cpp
//     chooseRootChild, dive_largest, genNR         player_candidates.cpp, div_record.cpp
//
// Who may write what
//   - The start-up thread, before any worker exists: the player's context
//     with the classic ice's and the evaluation tables (the Zobrist and
//     blocking-zone tables are compile-time constants). Read-only
//     afterwards; boards reach the ice's tables through ThinkBoard::ice.
//   - The answering thread (MoveDecision), only while no worker runs, that
//     is after finishSearch: the decision's board, its candidate codes, the
//     root (clear, addChild, time and playout limits), worker 0's generator
//     before the search, and the table resets between decisions.
//   - Each worker: its own ThreadTools (generators, the state it throws
//     shots with: noise engine, contact rule, diagnostics) and its private
//     board copies; nothing of another worker's own.
//   - All workers, concurrently, and only so:
//       root cells and mvTT records: statistics in recordResult, under the
//         record's spin lock; read without it as relaxed atomics;
//       bdTT nodes: candidate statistics under the node's spin lock, read
//         without it through relaxed atomic_ref;
//       root.playouts: relaxed additions; root.stop: seq_cst store of 1;
//       table entries: claimed by a CAS of the key from 0, initialised by
//         the claimer alone, published by a release store of the key that
//         readers load with acquire; a division link (slot[k].child) is set
//         once, by CAS.
#pragma once

#include <cstdint>
#include <optional>

#include "physics/board/think_board.h"
#include "search/move_xy.h"
#include "search/player_board.h"
#include "search/player_budget.h"
#include "search/random.h"
#include "search/root.h"
#include "search/search_context.h"
#include "search/worker_crew.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

// How a decision searches. The defaults are the match settings; benches and
// tests fix the amount of work to make runs comparable.
struct SearchSettings {
    int workers = WORKER_COUNT;                         // search threads per decision, 1..WORKER_COUNT
    uint32_t playoutLimit = 0;                          // 0: stop on time only
    std::optional<uint64_t> fixedBudgetMs;              // replaces the clock-derived budget
    uint64_t budgetCeilingMs = MOVE_BUDGET_CEILING_MS;  // caps the clock-derived budget
    // Worker k's execution noise restarts from noiseSeedBase + k at every
    // search (benches, for runs that repeat); none: from the random device,
    // a fresh value for every worker of every search.
    std::optional<uint64_t> noiseSeedBase;
    // Runs first on every worker thread, with the worker's index.
    void (*workerPrologue)(int index) = nullptr;
    // Search even where the strategy would play a candidate at once: a
    // position valued before an end needs the search's value, not a shot.
    bool searchEveryPosition = false;
};

// What a decision tells about itself, for the player's log.
struct DecisionReport {
    // The end plan that chose the candidates (first half of an end only).
    std::optional<int> endPlan;
    struct Search {
        int bestKind;       // kind of the chosen root child; PASS for a grid cell
        uint32_t playouts;  // recorded when the reply was chosen
        double value;       // the chosen child's, for the side to throw, on the decision's end-reward scale
    };
    std::optional<Search> searched;  // empty when no search ran
};

// The orchestration of one decision, the same for every front end.
class MoveDecision {
public:
    explicit MoveDecision(SearchContext& search, PlanBitSource planBits = randomDevicePlanBit,
                          SearchSettings settings = {});
    MoveDecision(const MoveDecision&) = delete;
    MoveDecision& operator=(const MoveDecision&) = delete;

    // Writes the shot to `result`; 1 when the strategy had a candidate
    // played at once, 0 when the shot comes from the search, from a clock
    // too short to search (the first searchable candidate) or from the
    // fall-back tee draw.
    int decide(const DecisionInput& in, MoveXY* result);

    // Joins the workers a reply left behind. Whatever they use (the root,
    // the board, the tables, their generators) may be touched only after
    // this; decide calls it first.
    void finishSearch() { crew_.joinAll(); }

    // The board of a decision (header, plans, stones, derived data). Plans
    // are chosen at shots 0 and 1 and remembered for the rest of the end.
    void setUpBoard(const DecisionInput& in, ThinkBoard* board);

    SearchSettings& settings() { return settings_; }
    const ThinkBoard& board() const { return board_; }
    const RootNode<MoveXY>& root() const { return root_; }
    SearchContext& search() { return search_; }
    uint64_t lastBudgetMs() const { return budgetMs_; }
    const DecisionReport& lastReport() const { return report_; }

private:
    // Runs the workers until each has stopped, or until the budget and a
    // short grace have passed.
    void runWorkers();

    SearchContext& search_;
    PlanBitSource planBits_;
    SearchSettings settings_;
    int endPlan_ = 0;
    int opponentPlan_ = 0;
    uint64_t budgetMs_ = 0;
    DecisionReport report_;
    ThinkBoard board_{};
    KillerMove codes_[ROOT_CANDIDATE_CAPACITY]{};
    RootNode<MoveXY> root_;
    // Worker 0's generator as it was before the search: the reply's shot is
    // drawn from it when worker 0 is still running.
    DSFMT replyRng_{};
    // Last: destroyed first, so late workers are joined before the rest goes.
    WorkerCrew crew_;
};

}  // namespace Pebblon::Brumo
