// Cost of emptying the transposition tables between two decisions: a sweep
// of the whole board-table reservation against clearing only the entries a
// decision claimed, for decision sizes from small to large.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "search/transposition.h"

namespace {

using namespace Pebblon::Brumo;

// The tables of this bench process, reserved on first use.
SearchTables& tables() {
    static const std::unique_ptr<SearchTables> reserved = SearchTables::reserve();
    if (!reserved) std::abort();
    return *reserved;
}

// Claims `nodes` board entries and `records` move records under spread keys,
// initialised as a search would leave them.
void fillAsADecision(int nodes, int records) {
    uint64_t key = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < nodes; ++i) {
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        const Lookup<RecursiveNode> r = tables().lookupBoard(key);
        if (r.status != LookupStatus::Claimed) continue;
        // Six candidates with statistics, as a late-end node holds them.
        r.entry->childCount = 6;
        for (int c = 0; c < 6; ++c) r.entry->children[c] = {c + 1, 2.0f, 0.5f, 0.2f};
        r.entry->visitTotal = 12.0;
        publishKey(*r.entry, key);
    }
    for (int i = 0; i < records; ++i) {
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        const Lookup<MoveRecord> r = tables().lookupCell(key);
        if (r.status != LookupStatus::Claimed) continue;
        r.entry->resetStats(KEY_BEING_INITIALISED, Pebblon::MoveXY::wholeSpace(0));
        publishKey(*r.entry, key);
    }
}

// The reset without tracking: every byte of the reservation zeroed, then
// the empty-sheet nodes rebuilt (the reset after a sweep has nothing left to
// clear but rebuilds them).
void sweepWholeBoardTable() {
    std::memset(static_cast<void*>(tables().bdTT.entries), 0, sizeof tables().bdTT.entries);
    tables().bdTT.claimedCount.store(0);
    tables().resetBoardTable();
}

void BM_SweepBoardTable(benchmark::State& state) {
    sweepWholeBoardTable();  // commit the pages once, outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        fillAsADecision(static_cast<int>(state.range(0)), 0);
        state.ResumeTiming();
        sweepWholeBoardTable();
    }
}

// Only what the claimed entries hold cleared.
void BM_ResetBoardTable(benchmark::State& state) {
    sweepWholeBoardTable();
    for (auto _ : state) {
        state.PauseTiming();
        fillAsADecision(static_cast<int>(state.range(0)), 0);
        state.ResumeTiming();
        tables().resetBoardTable();
    }
    state.counters["used"] = tables().boardTableUsed();
}

void BM_ClearMoveTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fillAsADecision(0, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        tables().clearMoveTable();
    }
}

BENCHMARK(BM_SweepBoardTable)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResetBoardTable)->Arg(1000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClearMoveTable)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
