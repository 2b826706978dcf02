// pebblon-bench: the real move decision on a fixed set of positions.
//
//   pebblon-bench [playouts N]        one worker, N playouts per position
//                                     (default 4000), fixed seeds; prints
//                                     each decision, totals and a signature
//                                     of the chosen shots
//   pebblon-bench threads K ms M      K workers thinking M ms per position;
//                                     prints the playout rate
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

#include <sys/resource.h>

#include "client/client_field.h"
#include "client/process_setup.h"
#include "client/startup.h"
#include "physics/noise.h"
#include "physics/sheet.h"
#include "search/move_xy.h"
#include "search/player.h"
#include "search/random.h"
#include "search/transposition.h"

namespace {

using namespace Pebblon;

constexpr uint32_t BENCH_CLOCK_SEED = 20260101;  // stands in for the start-up time
constexpr uint64_t NOISE_SEED_BASE = 7919;       // worker k's engine starts at base + k
constexpr uint32_t DEFAULT_PLAYOUTS = 4000;
constexpr uint64_t NO_TIME_LIMIT_MS = 24ull * 3600 * 1000;  // the playout limit ends the search

struct Stone {
    int slot;  // even: the side throwing first in this end
    double x, y;  // internal frame: tee at the origin, guards at negative y
};

struct Position {
    const char* name;
    int shot, end, numEnds, scoreBalance, hammer0;
    Stone stones[16];
    int stoneCount;
};

// From shot 0 of the game to the last stone of an extra end.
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

void seedNoiseForWorker(int index) { FastSimulator::seedNoiseEngine(NOISE_SEED_BASE + index); }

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

Outcome decide(Brumo::MonteCarloPlayer<ClientField>& player, const Position& p) {
    // Every position starts from the same generator states and empty tables.
    seedThreadTools(BENCH_CLOCK_SEED);
    planBitsDrawn = 0;
    Brumo::clearMoveTable();
    Brumo::resetBoardTable();

    // A position after shot 1 takes the plans of the end's first shots.
    if (p.shot >= 2) {
        ClientField opening = fieldOf(p);
        opening.shot = p.shot % 2;
        Brumo::ThinkBoard scratch;
        player.setUpBoard(Brumo::readDecisionInput(opening), &scratch);
    }
    const ClientField field = fieldOf(p);
    MoveXY result{};
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = player.play(field, result);
    // Workers late past the budget are joined before the tables are cleared,
    // and their time and playouts count.
    player.finishSearch();
    const auto stop = std::chrono::steady_clock::now();
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    const uint32_t playouts = status == 0 ? player.root().playouts.load() : 0;
    Brumo::clearMoveTable();
    Brumo::resetBoardTable();
    return {status, result, playouts, std::chrono::duration<double>(stop - start).count(), cpuSeconds};
}

void printDecision(const Position& p, const Outcome& o) {
    float vx, vy;
    int spin;
    o.shot.replyValues(&vx, &vy, &spin);
    const double rate = o.seconds > 0 ? o.playouts / o.seconds : 0.0;
    std::printf("%-32s %s %9u playouts %9.1f ms %10.0f playouts/s %9.1f cpu-ms  shot %.6f %.6f %d\n", p.name,
                o.status == 1 ? "at once" : "search ", o.playouts, o.seconds * 1e3, rate, o.cpuSeconds * 1e3, vx,
                vy, spin);
}

struct Totals {
    uint64_t playouts = 0;
    double seconds = 0;
    double cpuSeconds = 0;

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
    }
};

int runFixedPlayouts(uint32_t playouts) {
    Brumo::SearchSettings settings;
    settings.workers = 1;
    settings.playoutLimit = playouts;
    settings.fixedBudgetMs = NO_TIME_LIMIT_MS;
    settings.workerPrologue = seedNoiseForWorker;
    Brumo::MonteCarloPlayer<ClientField> player(alternatingPlanBit, settings);

    std::printf("one worker, %u playouts per searched position\n", playouts);
    uint64_t signature = 0xcbf29ce484222325ULL;
    Totals totals;
    for (const Position& p : POSITIONS) {
        const Outcome o = decide(player, p);
        printDecision(p, o);
        signature = mixIn(mixIn(signature, o.shot.word), static_cast<uint64_t>(o.status));
        totals.add(o);
    }
    totals.print();
    std::printf("signature %016llx\n", static_cast<unsigned long long>(signature));
    return 0;
}

int runTimed(int workers, uint64_t ms) {
    Brumo::SearchSettings settings;
    settings.workers = workers;
    settings.fixedBudgetMs = ms;
    settings.workerPrologue = seedNoiseForWorker;
    Brumo::MonteCarloPlayer<ClientField> player(alternatingPlanBit, settings);

    std::printf("%d workers, %llu ms per searched position\n", workers, static_cast<unsigned long long>(ms));
    Totals totals;
    for (const Position& p : POSITIONS) {
        const Outcome o = decide(player, p);
        printDecision(p, o);
        totals.add(o);
    }
    totals.print();
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: pebblon-bench [playouts N] | threads K ms M\n");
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
    Pebblon::buildStartupTables(BENCH_CLOCK_SEED);

    if (argc == 1) return runFixedPlayouts(DEFAULT_PLAYOUTS);
    if (argc == 3 && std::strcmp(argv[1], "playouts") == 0) {
        const unsigned long long n = countArgument(argv[2]);
        if (n == 0 || n > UINT32_MAX) return usage();
        return runFixedPlayouts(static_cast<uint32_t>(n));
    }
    if (argc == 5 && std::strcmp(argv[1], "threads") == 0 && std::strcmp(argv[3], "ms") == 0) {
        const unsigned long long workers = countArgument(argv[2]);
        const unsigned long long ms = countArgument(argv[4]);
        if (workers == 0 || workers > static_cast<unsigned long long>(Pebblon::WORKER_COUNT) || ms == 0)
            return usage();
        return runTimed(static_cast<int>(workers), ms);
    }
    return usage();
}
