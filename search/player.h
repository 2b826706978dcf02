// MonteCarloPlayer: turns the server's record of the match into one shot.
//
// A decision builds the position, asks the strategy for named candidates,
// plays a candidate at once when the strategy says so or when the clock is
// too short to search, and otherwise searches a root made of the
// candidates' cells (and, late in the end, of the whole shot space) with the
// search workers, then sends a shot drawn in the best cell found.
#pragma once

#include <cstdint>
#include <optional>

#include "physics/think_board.h"
#include "search/move_xy.h"
#include "search/player_board.h"
#include "search/random.h"
#include "search/root.h"
#include "search/worker_crew.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

// How a decision searches. The defaults are the match settings; benches and
// tests fix the amount of work to make runs comparable.
struct SearchSettings {
    int workers = WORKER_COUNT;  // search threads per decision, 1..WORKER_COUNT
    uint32_t playoutLimit = 0;   // 0: stop on time only
    std::optional<uint64_t> fixedBudgetMs;  // replaces the clock-derived budget
    // Runs first on every worker thread, with the worker's index (benches
    // seed the thread's execution noise here).
    void (*workerPrologue)(int index) = nullptr;
};

// The orchestration shared by every game-record type.
class MoveDecision {
public:
    explicit MoveDecision(PlanBitSource planBits = randomDevicePlanBit, SearchSettings settings = {});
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
    uint64_t lastBudgetMs() const { return budgetMs_; }

private:
    // Runs the workers until each has stopped, or until the budget and a
    // short grace have passed.
    void runWorkers();

    PlanBitSource planBits_;
    SearchSettings settings_;
    int endPlan_ = 0;
    int opponentPlan_ = 0;
    uint64_t budgetMs_ = 0;
    ThinkBoard board_{};
    KillerMove codes_[ROOT_CANDIDATE_CAPACITY]{};
    RootNode<MoveXY> root_;
    // Worker 0's generator as it was before the search: the reply's shot is
    // drawn from it when worker 0 is still running.
    DSFMT replyRng_{};
    // Last: destroyed first, so late workers are joined before the rest goes.
    WorkerCrew crew_;
};

// The player over one game-record type (ClientField in the match).
template <class Field>
class MonteCarloPlayer : public MoveDecision {
public:
    using MoveDecision::MoveDecision;

    int play(const Field& field, MoveXY& result) { return decide(readDecisionInput(field), &result); }
};

}  // namespace Pebblon::Brumo
