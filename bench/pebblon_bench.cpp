// pebblon-bench: the real move decision on a fixed set of positions.
//
//   pebblon-bench [playouts N]        one worker, N playouts per position
//                                     (default 4000), fixed seeds; prints
//                                     each decision, totals and a signature
//                                     of the chosen shots
//   pebblon-bench threads K ms M      K workers thinking M ms per position;
//                                     prints the playout rate
//   pebblon-bench threads K playouts N
//                                     K workers, N playouts per position: the
//                                     same work for any K, to compare cost
//   pebblon-bench scaling [threads K ms M]
//                                     one worker, then K (default 8), then two
//                                     one-worker processes side by side, M ms
//                                     (default 1000) per position; prints the
//                                     rates and their ratios
//
// Built with -DPEBBLON_SEARCH_COUNTERS=ON, the totals are followed by counts
// of lock waits, claims and shared cache-line handovers per 1000 playouts.
//
// The signature changes exactly when the search's behaviour changes: every
// generator is reseeded before each position and one worker runs a fixed
// number of playouts, so two runs of one build print the same signature.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "client/text/client_field.h"
#include "client/text/decision_input_reader.h"
#include "client/process_setup.h"
#include "client/startup.h"
#include "physics/sheet.h"
#include "search/move_xy.h"
#include "search/player.h"
#include "search/random.h"
#include "search/search_counters.h"
#include "search/transposition.h"
#include "side_by_side.h"

namespace {

using namespace Pebblon;

constexpr uint32_t BENCH_CLOCK_SEED = 20260101;  // stands in for the start-up time
constexpr uint64_t NOISE_SEED_BASE = 7919;       // worker k's engine starts at base + k
constexpr uint32_t DEFAULT_PLAYOUTS = 4000;
constexpr uint64_t NO_TIME_LIMIT_MS = 24ull * 3600 * 1000;  // the playout limit ends the search
constexpr uint64_t DEFAULT_SCALING_MS = 1000;

// The player's context of this bench process, made first thing in main.
Pebblon::PlayerContext* benchContext = nullptr;

Pebblon::Brumo::SearchContext& benchSearch() { return benchContext->search(); }

struct Stone {
    int slot;     // even: the side throwing first in this end
    double x, y;  // internal frame: tee at the origin, guards at negative y
};

struct Position {
    const char* name;
    int shot, end, numEnds, scoreBalance, hammer0;
    Stone stones[16];
    int stoneCount;
};

// From shot 0 of the game to the last stone of an extra end.
// One position a line or two, as a reader scans them.
// clang-format off
const Position POSITIONS[] = {
    {"empty sheet, shot 0", 0, 0, 10, 0, 1, {}, 0},
    {"centre guard, shot 1", 1, 2, 10, 1, 0, {{0, 0.05, -4.1}}, 1},
    {"guards early, shot 4", 4, 4, 10, -1, 1,
     {{0, -0.2, -3.8}, {1, 0.3, -2.9}, {2, 0.1, 0.4}, {3, -0.6, -5.2}}, 4},
    {"crowded house, shot 8", 8, 5, 10, 2, 0,
     {{0, 0.1, -0.3}, {1, -0.4, 0.2}, {2, 0.9, 0.8}, {3, 0.0, -3.5}, {4, -1.1, -0.2}, {5, 0.5, 1.2},
      {6, 0.3, -4.4}, {7, -0.2, -0.9}},
     8},
    {"run-back chance, shot 10", 10, 6, 10, 0, 1,
     {{0, 0.05, -2.8}, {1, 0.02, 0.3}, {2, 1.3, -0.5}, {3, -0.7, -3.6}, {4, 0.1, -0.6}, {5, 0.6, 1.5},
      {6, -1.0, 0.9}, {7, 0.4, -5.0}, {8, -0.3, 0.1}, {9, 1.8, -0.1}},
     10},
    {"stealing position, shot 14", 14, 9, 10, 0, 0,
     {{0, 0.2, 0.1}, {1, -0.5, 0.6}, {2, 0.0, -3.9}, {3, 0.9, -0.4}, {4, -0.3, -2.7}, {5, 0.4, 1.1},
      {6, 1.4, 0.3}, {7, -1.2, -0.8}, {8, 0.6, -4.8}, {9, 0.1, 1.6}, {10, -0.8, -3.1}, {11, 0.3, -0.2},
      {12, 1.0, 1.0}, {13, -0.1, -6.0}},
     14},
    {"hammer, last stone", 15, 9, 10, -1, 1,
     {{0, 0.15, 0.05}, {1, -0.9, 0.7}, {2, -0.35, 0.3}, {3, 1.5, -0.6}, {4, 0.0, -3.4}, {5, 0.7, 1.3},
      {6, -0.5, -2.2}, {7, 0.2, -5.5}, {8, 1.1, 0.2}, {9, -1.6, 0.1}, {10, 0.45, -0.15}, {11, 0.9, -4.0},
      {12, -0.2, 1.4}, {13, 0.0, -1.2}, {14, -1.0, -0.5}},
     15},
    {"late end, empty sheet, shot 13", 13, 6, 10, 0, 0, {}, 0},
    {"extra end, shot 12", 12, 10, 10, 0, 1, {{0, 0.0, -3.0}, {1, 0.3, 0.2}, {2, -0.4, -0.1}, {3, 1.0, -4.2}}, 4},
};
// clang-format on

ClientField fieldOf(const Position& p) {
    ClientField f{};
    f.mySide = 0;
    f.timeLeft[0] = f.timeLeft[1] = -1;
    f.scoreBalance = p.scoreBalance;
    f.hammer[0] = p.hammer0;
    f.hammer[1] = 1 - p.hammer0;
    f.myHammer = p.hammer0;
    f.end = p.end;
    f.numEnds = p.numEnds;
    f.shot = p.shot;
    for (int i = 0; i < p.stoneCount; ++i) {
        const Stone& s = p.stones[i];
        f.stone[s.slot][0] = static_cast<float>(s.x + SERVER_TEE_X);
        f.stone[s.slot][1] = static_cast<float>(SERVER_TEE_Y - s.y);
    }
    return f;
}

// Open end-plan choices take 0, 1, 0, ... from the start of each position.
int planBitsDrawn = 0;
int alternatingPlanBit() { return planBitsDrawn++ & 1; }

// FNV-1a over the bytes of one word.
uint64_t mixIn(uint64_t h, uint64_t word) {
    for (int i = 0; i < 8; ++i) {
        h ^= (word >> (8 * i)) & 0xFF;
        h *= 0x100000001b3ULL;
    }
    return h;
}

struct Outcome {
    int status;
    MoveXY shot;
    uint32_t playouts;
    double seconds;     // wall clock
    double cpuSeconds;  // all threads of the process
};

// CPU time of the whole process, user and system. On a shared machine the
// scheduler may give the process less than its threads could use; playouts
// per CPU second show the search's own parallel efficiency regardless.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Outcome decide(Brumo::MoveDecision& player, const Position& p) {
    // Every position starts from the same generator states and empty tables.
    seedThreadTools(benchSearch().thread_tools, BENCH_CLOCK_SEED);
    planBitsDrawn = 0;
    benchSearch().tables.clearMoveTable();
    benchSearch().tables.resetBoardTable();

    // A position after shot 1 takes the plans of the end's first shots.
    if (p.shot >= 2) {
        ClientField opening = fieldOf(p);
        opening.shot = p.shot % 2;
        Brumo::ThinkBoard scratch;
        player.setUpBoard(readDecisionInput(opening), &scratch);
    }
    const ClientField field = fieldOf(p);
    MoveXY result{};
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = player.decide(readDecisionInput(field), &result);
    // Workers late past the budget are joined before the tables are cleared,
    // and their time and playouts count.
    player.finishSearch();
    const auto stop = std::chrono::steady_clock::now();
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    const uint32_t playouts = status == 0 ? player.root().playouts.load() : 0;
    benchSearch().tables.clearMoveTable();
    benchSearch().tables.resetBoardTable();
    return {status, result, playouts, std::chrono::duration<double>(stop - start).count(), cpuSeconds};
}

void printDecision(const Position& p, const Outcome& o) {
    float vx, vy;
    int spin;
    o.shot.replyValues(&vx, &vy, &spin);
    const double rate = o.seconds > 0 ? o.playouts / o.seconds : 0.0;
    std::printf("%-32s %s %9u playouts %9.1f ms %10.0f playouts/s %9.1f cpu-ms  shot %.6f %.6f %d\n", p.name,
                o.status == 1 ? "at once" : "search ", o.playouts, o.seconds * 1e3, rate, o.cpuSeconds * 1e3, vx, vy,
                spin);
}

struct Totals {
    uint64_t playouts = 0;
    double seconds = 0;
    double cpuSeconds = 0;

    double rate() const { return seconds > 0 ? playouts / seconds : 0.0; }

    void add(const Outcome& o) {
        if (o.status != 0) return;  // played at once: no search to time
        playouts += o.playouts;
        seconds += o.seconds;
        cpuSeconds += o.cpuSeconds;
    }

    void print() const {
        std::printf("total %llu playouts in %.1f ms: %.0f playouts/s, %.0f playouts per cpu-s\n",
                    static_cast<unsigned long long>(playouts), seconds * 1e3, seconds > 0 ? playouts / seconds : 0.0,
                    cpuSeconds > 0 ? playouts / cpuSeconds : 0.0);
        printSearchCounts();
    }

    // Only a build with search counters has them: per 1000 playouts.
    void printSearchCounts() const {
        if (!SEARCH_COUNTERS_ENABLED || playouts == 0) return;
        const SearchCounts c = takeSearchCounts(benchSearch().countTotals);
        std::printf("per 1000 playouts:");
        for (int i = 0; i < SEARCH_EVENT_KINDS; ++i)
            std::printf(" %s %.1f", searchEventName(static_cast<SearchEvent>(i)), c.n[i] * 1000.0 / playouts);
        std::printf("\n");
    }
};

int runFixedPlayouts(int workers, uint32_t playouts) {
    Brumo::SearchSettings settings;
    settings.workers = workers;
    settings.playoutLimit = playouts;
    settings.fixedBudgetMs = NO_TIME_LIMIT_MS;
    settings.noiseSeedBase = NOISE_SEED_BASE;
    Brumo::MoveDecision player(benchSearch(), alternatingPlanBit, settings);

    std::printf("%d workers, %u playouts per searched position\n", workers, playouts);
    uint64_t signature = 0xcbf29ce484222325ULL;
    Totals totals;
    for (const Position& p : POSITIONS) {
        const Outcome o = decide(player, p);
        printDecision(p, o);
        signature = mixIn(mixIn(signature, o.shot.word), static_cast<uint64_t>(o.status));
        totals.add(o);
    }
    totals.print();
    // Several workers interleave differently on every run: no signature.
    if (workers == 1) std::printf("signature %016llx\n", static_cast<unsigned long long>(signature));
    return 0;
}

Totals searchTimed(int workers, uint64_t ms, bool printEach) {
    Brumo::SearchSettings settings;
    settings.workers = workers;
    settings.fixedBudgetMs = ms;
    settings.noiseSeedBase = NOISE_SEED_BASE;
    Brumo::MoveDecision player(benchSearch(), alternatingPlanBit, settings);

    Totals totals;
    for (const Position& p : POSITIONS) {
        const Outcome o = decide(player, p);
        if (printEach) printDecision(p, o);
        totals.add(o);
    }
    return totals;
}

int runTimed(int workers, uint64_t ms) {
    std::printf("%d workers, %llu ms per searched position\n", workers, static_cast<unsigned long long>(ms));
    searchTimed(workers, ms, true).print();
    return 0;
}

// One worker, then `workers` workers, on the same positions, then two
// one-worker processes side by side: how far the workers are from what the
// machine gives two searches that share nothing.
int runScaling(int workers, uint64_t ms) {
    std::printf("scaling: %llu ms per searched position\n", static_cast<unsigned long long>(ms));
    const double one = searchTimed(1, ms, false).rate();
    std::printf("threads 1                        %9.0f playouts/s\n", one);
    const double many = searchTimed(workers, ms, false).rate();
    std::printf("threads %d                        %9.0f playouts/s   %.2fx threads 1\n", workers, many, many / one);
    std::fflush(stdout);
    const std::vector<double> pair = Bench::sideBySideRates(2, {"threads", "1", "ms", std::to_string(ms)});
    if (pair.size() != 2) {
        std::fprintf(stderr, "pebblon-bench: the side-by-side processes gave no rate\n");
        return 1;
    }
    const double limit = pair[0] + pair[1];
    std::printf("two threads-1 processes at once  %9.0f playouts/s   %.2fx threads 1 (%.0f + %.0f)\n", limit,
                limit / one, pair[0], pair[1]);
    std::printf("threads %d reach %.0f %% of the two-process limit\n", workers, 100.0 * many / limit);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: pebblon-bench [playouts N] | threads K ms M | threads K playouts N | scaling [threads K ms "
                 "M]\n");
    return 2;
}

// A positive decimal count, or 0 when the text is not one.
unsigned long long countArgument(const char* text) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    return (end != text && *end == '\0' && text[0] != '-') ? v : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Pebblon::prepareProcess();
    Pebblon::StartUp started = Pebblon::startUp(1, argv, BENCH_CLOCK_SEED);
    if (!started.context) {
        std::fprintf(stderr, "%s\n", started.failure);
        return EXIT_FAILURE;
    }
    benchContext = started.context.get();

    if (argc == 1) return runFixedPlayouts(1, DEFAULT_PLAYOUTS);
    if (argc == 3 && std::strcmp(argv[1], "playouts") == 0) {
        const unsigned long long n = countArgument(argv[2]);
        if (n == 0 || n > UINT32_MAX) return usage();
        return runFixedPlayouts(1, static_cast<uint32_t>(n));
    }
    if (argc == 5 && std::strcmp(argv[1], "threads") == 0 && std::strcmp(argv[3], "ms") == 0) {
        const unsigned long long workers = countArgument(argv[2]);
        const unsigned long long ms = countArgument(argv[4]);
        if (workers == 0 || workers > static_cast<unsigned long long>(Pebblon::WORKER_COUNT) || ms == 0) return usage();
        return runTimed(static_cast<int>(workers), ms);
    }
    if (argc == 2 && std::strcmp(argv[1], "scaling") == 0) return runScaling(Pebblon::WORKER_COUNT, DEFAULT_SCALING_MS);
    if (argc == 6 && std::strcmp(argv[1], "scaling") == 0 && std::strcmp(argv[2], "threads") == 0 &&
        std::strcmp(argv[4], "ms") == 0) {
        const unsigned long long workers = countArgument(argv[3]);
        const unsigned long long ms = countArgument(argv[5]);
        if (workers == 0 || workers > static_cast<unsigned long long>(Pebblon::WORKER_COUNT) || ms == 0) return usage();
        return runScaling(static_cast<int>(workers), ms);
    }
    if (argc == 5 && std::strcmp(argv[1], "threads") == 0 && std::strcmp(argv[3], "playouts") == 0) {
        const unsigned long long workers = countArgument(argv[2]);
        const unsigned long long n = countArgument(argv[4]);
        if (workers == 0 || workers > static_cast<unsigned long long>(Pebblon::WORKER_COUNT) || n == 0 ||
            n > UINT32_MAX)
            return usage();
        return runFixedPlayouts(static_cast<int>(workers), static_cast<uint32_t>(n));
    }
    return usage();
}
