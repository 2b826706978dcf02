// Start-up cost of the simulator tables (the three builders alone and on
// their three threads) and the throughput of the look-ups the search leans
// on. Compare the threaded build with the sum of the single builders.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>

#include "physics/aim/shot_conversion.h"
#include "physics/classic/classic_ice.h"
#include "physics/classic/sim_tables.h"

namespace {

using namespace Pebblon;
using namespace Pebblon::FastSimulator;

// The classic ice's tables the look-ups read, built once per bench process.
const ClassicTables& tables() {
    static const std::unique_ptr<ClassicTables> built = buildClassicTables();
    return *built;
}

void BM_BuildTablesThreeThreads(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildClassicTables());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildTablesThreeThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

template <void (*builder)(ClassicTables&)>
void BM_Builder(benchmark::State& state) {
    const std::unique_ptr<ClassicTables> scratch(new ClassicTables);
    for (auto _ : state) {
        builder(*scratch);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Builder<initV_R>)->Name("BM_InitV_R")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Builder<initR_V>)->Name("BM_InitR_V")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Builder<initALL>)->Name("BM_InitALL")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Arguments spread over the working range, so look-ups touch many cache lines
// as shot execution does.
constexpr std::size_t ARGUMENT_COUNT = 4096;

std::array<double, ARGUMENT_COUNT> spreadOver(double low, double high) {
    std::array<double, ARGUMENT_COUNT> values{};
    for (std::size_t i = 0; i < ARGUMENT_COUNT; ++i) {
        // A fixed stride coprime with the count scatters neighbouring calls.
        values[i] = low + (high - low) * static_cast<double>((i * 1031) % ARGUMENT_COUNT) / ARGUMENT_COUNT;
    }
    return values;
}

template <class LookUp>
void runLookUps(benchmark::State& state, double low, double high, LookUp lookUp) {
    tables();
    const auto arguments = spreadOver(low, high);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookUp(arguments[i]));
        i = (i + 1) % ARGUMENT_COUNT;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RangeOfSpeed(benchmark::State& state) {
    runLookUps(state, 0.0, FV_MAX, [&t = tables()](double v) { return t.rangeOfSpeed(v); });
}
BENCHMARK(BM_RangeOfSpeed);

void BM_SpeedOfRange(benchmark::State& state) {
    runLookUps(state, 0.0, 45.0, [&t = tables()](double R) { return t.speedOfRange(R); });
}
BENCHMARK(BM_SpeedOfRange);

void BM_PathEntry(benchmark::State& state) {
    runLookUps(state, 0.0, FV_MAX + 1.0, [&t = tables()](double v) { return t.pathEntry(v).dx; });
}
BENCHMARK(BM_PathEntry);

void BM_FXYtoFMV(benchmark::State& state) {
    runLookUps(state, -2.0, 2.0, [ice = ClassicIce(tables())](double x) {
        fMoveXY<double> shot{0, 0, 0};
        FXYtoFMV({x, x * 1.5}, &shot, ice);
        return shot.vx;
    });
}
BENCHMARK(BM_FXYtoFMV);

void BM_RotateToPassPointGoF(benchmark::State& state) {
    runLookUps(state, -2.0, 2.0, [ice = ClassicIce(tables())](double x) {
        fMoveXY<double> shot{0, 0, 1};
        rotateToPassPointGoF({x, x * 1.5}, 2.0, &shot, ice);
        return shot.vx;
    });
}
BENCHMARK(BM_RotateToPassPointGoF);

}  // namespace

BENCHMARK_MAIN();
