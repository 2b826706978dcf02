// Cost of one move decision around the search: building the board and the
// root (everything before the workers start), and a short fixed-work search
// on one worker.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "client/text/client_field.h"
#include "client/text/decision_input_reader.h"
#include "client/player_context.h"
#include "eval/eval_tables.h"
#include "physics/board/zobrist.h"
#include "search/player.h"
#include "search/player_candidates.h"
#include "search/transposition.h"
#include "strategy/predicates.h"

namespace {

using namespace Pebblon;
using namespace Pebblon::Brumo;

// The bench process's player context, made on first use.
PlayerContext& context() {
    static const std::unique_ptr<PlayerContext> made = PlayerContext::create(DEFAULT_GAME_LIMIT, 1);
    if (!made) std::abort();
    return *made;
}

SearchContext& search() { return context().search(); }

// Shot 9 with seven stones around the house: hits, freezes and the grid.
ClientField crowdedHouse() {
    ClientField f{};
    f.timeLeft[0] = f.timeLeft[1] = -1;
    f.numEnds = 10;
    f.end = 5;
    f.shot = 9;
    f.hammer[1] = 1;
    const double stones[9][2] = {{0.1, -0.3}, {-0.4, 0.2}, {0.9, 0.8},   {0.0, -3.5}, {-1.1, -0.2},
                                 {0.5, 1.2},  {0.3, -4.4}, {-0.2, -0.9}, {0.6, -0.1}};
    for (int k = 0; k < 9; ++k) {
        f.stone[k][0] = static_cast<float>(stones[k][0] + SERVER_TEE_X);
        f.stone[k][1] = static_cast<float>(SERVER_TEE_Y - stones[k][1]);
    }
    return f;
}

int fixedPlanBit() { return 1; }

void BM_RootPreparation(benchmark::State& state) {
    seedThreadTools(search().thread_tools, 1);
    const ClientField field = crowdedHouse();
    MoveDecision player(search(), fixedPlanBit);
    static RootNode<MoveXY> root;
    static KillerMove codes[ROOT_CANDIDATE_CAPACITY];
    ThinkBoard board;
    for (auto _ : state) {
        player.setUpBoard(readDecisionInput(field), &board);
        const int n = pushKillerRoot(codes, board);
        const RootChildren made = addRootChildren(&root, board, codes, n, &search().thread_tools[0].dsfmt);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_RootPreparation);

void BM_OneWorkerSearch(benchmark::State& state) {
    const ClientField field = crowdedHouse();
    SearchSettings settings;
    settings.workers = 1;
    settings.playoutLimit = static_cast<uint32_t>(state.range(0));
    settings.fixedBudgetMs = 3600 * 1000;
    settings.noiseSeedBase = 1;
    MoveDecision player(search(), fixedPlanBit, settings);
    uint64_t playouts = 0;
    for (auto _ : state) {
        seedThreadTools(search().thread_tools, 1);
        MoveXY result{};
        player.decide(readDecisionInput(field), &result);
        playouts += player.root().playouts.load();
        state.PauseTiming();
        search().tables.clearMoveTable();
        search().tables.resetBoardTable();
        state.ResumeTiming();
    }
    state.counters["playouts/s"] = benchmark::Counter(static_cast<double>(playouts), benchmark::Counter::kIsRate);
}
// The search runs on a worker thread: wall time is the measure.
BENCHMARK(BM_OneWorkerSearch)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
