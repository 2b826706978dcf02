// Shot execution against plain rigid-body stepping.
//
// For three kinds of position (empty sheet: free path; one stone: the
// one-stone path; a crowded house: the collision loop) the same noisy shots
// are played by ThinkBoard::makeMove and by what a user would otherwise
// write: every stone a Box2D body, the stones' deceleration and curl applied
// as velocity kicks around 1 ms engine steps until everything rests. The run
// ends with the speed ratio fast/plain per kind and the mean distance between
// the two resting points of the thrown stone.
//
// The same for the newer servers' ice (fcv1): a board playing the Fcv1Model
// against plain stepping of that physics (every stone a Box2D body, the fcv1
// ice applied before every 1 ms engine step) of the whole shot, on an empty
// sheet and in a crowded house.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "physics/fcv1/fcv1_make_move.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/classic/classic_noise.h"
#include "physics/noise.h"
#include "physics/classic/rigid_body.h"
#include "physics/aim/shot_conversion.h"
#include "physics/shot_state.h"
#include "physics/classic/classic_ice.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"

namespace {

using namespace Pebblon;
using Brumo::ThinkBoard;

constexpr int SHOTS_PER_KIND = 256;
constexpr int THROWN_COLOUR = 1;  // shotsLeft 10; every other stone is colour 0
constexpr float PLAIN_STEP_SECONDS = 0.001f;
constexpr double PLAIN_KICK = FRICTION * 0.001;  // m/s lost per step
constexpr double PLAIN_SIDE_KICK = PLAIN_KICK * CURL_RATE;

struct Scenario {
    std::vector<ThinkBoard> boards;          // one start position per shot
    std::vector<fMoveXY<double>> requested;  // the shot asked for
    std::vector<fMoveXY<double>> noisy;      // the same shot with one noise draw
};

// The classic ice's tables, built once per bench process.
const FastSimulator::ClassicTables& classicTables() {
    static const std::unique_ptr<FastSimulator::ClassicTables> tables = FastSimulator::buildClassicTables();
    return *tables;
}

const ClassicIce& classicIce() {
    static const ClassicIce ice(classicTables());
    return ice;
}

ThinkBoard emptyBoard() {
    ThinkBoard b;
    b.ice = &classicIce();
    b.clear();
    b.shotsLeft = 10;
    return b;
}

void finishSetUp(ThinkBoard& b) {
    double front = 999.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.count[c]; ++i) {
            b.flags[c][i] = c;
            front = std::min(front, b.stones[c][i].y);
        }
    if (b.count[0] + b.count[1] > 0) b.frontY = std::min(IN_HOUSE_LIMIT, front);
    b.rehash();
    b.countEndScore();
}

// Non-overlapping stones of colour 0 in the house and the guard zone.
ThinkBoard randomBoard(std::mt19937& rng, int stones) {
    std::uniform_real_distribution<double> ux(-1.8, 1.8), uy(-3.0, 1.8);
    ThinkBoard b = emptyBoard();
    while (b.count[0] < stones) {
        const double x = ux(rng), y = uy(rng);
        bool free = true;
        for (int i = 0; i < b.count[0]; ++i)
            if (std::hypot(b.stones[0][i].x - x, b.stones[0][i].y - y) < STONE_DIAMETER + 0.01) free = false;
        if (free) b.pushStone(0, x, y);
    }
    finishSetUp(b);
    return b;
}

fMoveXY<double> drawShot(std::mt19937& rng, int spin) {
    std::uniform_real_distribution<double> ux(-1.8, 1.8), uy(-4.0, 1.8);
    fMoveXY<double> s{0.0, 0.0, spin};
    FastSimulator::FXYtoFMV({ux(rng), uy(rng)}, &s, classicIce());
    return s;
}

fMoveXY<double> hitShot(std::mt19937& rng, const ThinkBoard& b, int spin) {
    std::uniform_int_distribution<int> pick(0, b.count[0] - 1);
    std::uniform_real_distribution<double> extra(1.0, 5.0), offset(-0.15, 0.15);
    const auto& target = b.stones[0][pick(rng)];
    fMoveXY<double> s{0.0, 0.0, spin};
    FastSimulator::rotateToPassPointGoF({target.x + offset(rng), target.y}, extra(rng), &s, classicIce());
    return s;
}

Scenario makeScenario(int stones) {
    std::mt19937 rng(1000 + stones);
    FastSimulator::NoiseEngine noise;
    FastSimulator::seedNoiseEngine(noise, 4242 + stones);
    Scenario sc;
    for (int i = 0; i < SHOTS_PER_KIND; ++i) {
        const ThinkBoard b = stones == 0 ? emptyBoard() : randomBoard(rng, stones);
        const int spin = i % 2;
        const fMoveXY<double> shot = (stones == 0 || i % 4 == 0) ? drawShot(rng, spin) : hitShot(rng, b, spin);
        sc.boards.push_back(b);
        sc.requested.push_back(shot);
        sc.noisy.push_back(FastSimulator::applyNoise(shot, FastSimulator::drawNoise(noise)));
    }
    return sc;
}

// Each kind's scenario, made once on first use.
const Scenario& cachedScenario(std::map<int, Scenario>& cache, int stones, Scenario (*make)(int)) {
    auto it = cache.find(stones);
    if (it == cache.end()) it = cache.emplace(stones, make(stones)).first;
    return it->second;
}

const Scenario& scenario(int stones) {
    static std::map<int, Scenario> cache;
    return cachedScenario(cache, stones, makeScenario);
}

// ---- the plain rigid-body simulation ----------------------------------------

bool inPlay(const b2Vec2& p) { return inPlayArea(p.x, p.y); }

// Deceleration and curl as one velocity kick; stops a body that would reverse.
void plainKick(b2Body* body, double k, double side) {
    const b2Vec2 v = body->GetLinearVelocity();
    const double speed = std::hypot(v.x, v.y);
    if (speed <= k) {
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        return;
    }
    const double w = body->GetAngularVelocity();
    const double s = w > 0 ? side : (w < 0 ? -side : 0.0);
    const double ux = v.x / speed, uy = v.y / speed;
    body->SetLinearVelocity(
        b2Vec2(static_cast<float>(v.x - k * ux + s * uy), static_cast<float>(v.y - k * uy - s * ux)));
}

// Plays the shot and returns whether the thrown stone rests in play (at *rest).
bool plainShot(const ThinkBoard& start, const fMoveXY<double>& shot, fPosXY<double>* rest) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* bodies[17];
    int n = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < start.count[c]; ++i)
            bodies[n++] = FastSimulator::createBody(start.stones[c][i].x, start.stones[c][i].y, &world);
    b2Body* thrown = FastSimulator::createBody(0.0, -RELEASE_DISTANCE, &world);
    thrown->SetLinearVelocity(b2Vec2(static_cast<float>(shot.vx), static_cast<float>(shot.vy)));
    thrown->SetAngularVelocity(static_cast<float>(shot.spin == 0 ? CURL_RATE : -CURL_RATE));
    bodies[n++] = thrown;
    bool thrownInPlay = true;

    plainKick(thrown, PLAIN_KICK * 0.5, PLAIN_SIDE_KICK * 0.5);
    for (int step = 0; step < 100000; ++step) {
        world.Step(PLAIN_STEP_SECONDS, 10, 10);
        bool moving = false;
        for (int i = 0; i < n; ++i) {
            if (bodies[i] == nullptr) continue;
            if (!inPlay(bodies[i]->GetPosition())) {
                if (bodies[i] == thrown) thrownInPlay = false;
                world.DestroyBody(bodies[i]);
                bodies[i] = nullptr;
                continue;
            }
            const b2Vec2 v = bodies[i]->GetLinearVelocity();
            if (v.x == 0.0f && v.y == 0.0f) continue;
            plainKick(bodies[i], PLAIN_KICK, PLAIN_SIDE_KICK);
            moving = true;
        }
        if (!moving) break;
    }
    if (thrownInPlay) *rest = {thrown->GetPosition().x, thrown->GetPosition().y};
    return thrownInPlay;
}

// The thrown stone after makeMoveExact: its colour holds only it.
bool fastShot(const ThinkBoard& start, const fMoveXY<double>& shot, fPosXY<double>* rest) {
    ThinkBoard b = start;
    b.makeMoveExact(shot);
    if (b.count[THROWN_COLOUR] == 0) return false;
    *rest = {b.stones[THROWN_COLOUR][0].x, b.stones[THROWN_COLOUR][0].y};
    return true;
}

struct Agreement {
    double meanDistance = 0.0;  // m, over shots where both keep the stone
    double maxDistance = 0.0;
    int compared = 0;
    int disagreements = 0;  // one keeps the thrown stone in play, the other not
};

Agreement compare(int stones) {
    const Scenario& sc = scenario(stones);
    Agreement a;
    for (int i = 0; i < SHOTS_PER_KIND; ++i) {
        fPosXY<double> fast{}, plain{};
        const bool f = fastShot(sc.boards[i], sc.noisy[i], &fast);
        const bool p = plainShot(sc.boards[i], sc.noisy[i], &plain);
        if (f != p) {
            ++a.disagreements;
        } else if (f) {
            const double d = std::hypot(fast.x - plain.x, fast.y - plain.y);
            a.meanDistance += d;
            a.maxDistance = std::max(a.maxDistance, d);
            ++a.compared;
        }
    }
    if (a.compared) a.meanDistance /= a.compared;
    return a;
}

void setUpTables() { classicTables(); }

void BM_MakeMove(benchmark::State& state) {
    setUpTables();
    const int stones = static_cast<int>(state.range(0));
    const Scenario& sc = scenario(stones);
    FastSimulator::ShotState shots;
    FastSimulator::seedNoiseEngine(shots.noise, 77);
    int i = 0, collided = 0;
    for (auto _ : state) {
        ThinkBoard b = sc.boards[i];
        const int r = b.makeMove(sc.requested[i], shots);
        collided += r == 2;
        benchmark::DoNotOptimize(b);
        if (++i == SHOTS_PER_KIND) i = 0;
    }
    state.counters["collided"] = benchmark::Counter(static_cast<double>(collided), benchmark::Counter::kAvgIterations);
}

void BM_PlainBox2D(benchmark::State& state) {
    setUpTables();
    const int stones = static_cast<int>(state.range(0));
    const Scenario& sc = scenario(stones);
    int i = 0;
    for (auto _ : state) {
        fPosXY<double> rest{};
        benchmark::DoNotOptimize(plainShot(sc.boards[i], sc.noisy[i], &rest));
        benchmark::DoNotOptimize(rest);
        if (++i == SHOTS_PER_KIND) i = 0;
    }
    const Agreement a = compare(stones);
    state.counters["rest_diff_mm_mean"] = a.meanDistance * 1000.0;
    state.counters["rest_diff_mm_max"] = a.maxDistance * 1000.0;
    state.counters["in_out_disagree"] = a.disagreements;
    state.counters["compared"] = a.compared;
}

BENCHMARK(BM_MakeMove)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2D)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// ---- the fcv1 model against plain stepping of the same physics ---------------

const Fcv1Model& fcv1Model() {
    static const Fcv1Model model;
    return model;
}

Scenario makeFcv1Scenario(int stones) {
    std::mt19937 rng(2000 + stones);
    FastSimulator::NoiseEngine noise;
    FastSimulator::seedNoiseEngine(noise, 5353 + stones);
    std::uniform_real_distribution<double> ux(-1.8, 1.8), uy(-4.0, 1.8), extra(1.0, 5.0), offset(-0.15, 0.15);
    Scenario sc;
    for (int i = 0; i < SHOTS_PER_KIND; ++i) {
        ThinkBoard b = stones == 0 ? emptyBoard() : randomBoard(rng, stones);
        b.ice = &fcv1Model();
        fMoveXY<double> shot{0.0, 0.0, i % 2};
        if (stones == 0 || i % 4 == 0) {
            FastSimulator::FXYtoFMV({ux(rng), uy(rng)}, &shot, *b.ice);
        } else {
            const auto& target = b.stones[0][std::uniform_int_distribution<int>(0, b.count[0] - 1)(rng)];
            FastSimulator::rotateToPassPointGoF({target.x + offset(rng), target.y}, extra(rng), &shot, *b.ice);
        }
        sc.boards.push_back(b);
        sc.requested.push_back(shot);
        const Fcv1NoiseDraw draw = fcv1NoiseDraw(FastSimulator::drawNoise(noise));
        sc.noisy.push_back(applyFcv1Noise(shot, fcv1Model().noise, draw));
    }
    return sc;
}

const Scenario& fcv1Scenario(int stones) {
    static std::map<int, Scenario> cache;
    return cachedScenario(cache, stones, makeFcv1Scenario);
}

// The largest distance from a stone of one board to the nearest stone of the
// same colour on the other; -1 when a colour's count differs.
double largestMiss(const ThinkBoard& a, const ThinkBoard& b) {
    if (a.count[0] != b.count[0] || a.count[1] != b.count[1]) return -1.0;
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.count[c]; ++i) {
            double nearest = 1e9;
            for (int j = 0; j < b.count[c]; ++j)
                nearest = std::min(
                    nearest, std::hypot(a.stones[c][i].x - b.stones[c][j].x, a.stones[c][i].y - b.stones[c][j].y));
            worst = std::max(worst, nearest);
        }
    return worst;
}

void BM_Fcv1MakeMove(benchmark::State& state) {
    const int stones = static_cast<int>(state.range(0));
    const Scenario& sc = fcv1Scenario(stones);
    FastSimulator::ShotState shots;
    FastSimulator::seedNoiseEngine(shots.noise, 78);
    int i = 0, collided = 0;
    for (auto _ : state) {
        ThinkBoard b = sc.boards[i];
        collided += b.makeMove(sc.requested[i], shots) == Brumo::MOVE_COLLIDED;
        benchmark::DoNotOptimize(b);
        if (++i == SHOTS_PER_KIND) i = 0;
    }
    state.counters["collided"] = benchmark::Counter(static_cast<double>(collided), benchmark::Counter::kAvgIterations);
}

// Plain stepping of the noisy shots; its counters compare every resting
// stone with the model's answer for the same noisy shot.
void BM_Fcv1Stepped(benchmark::State& state) {
    const int stones = static_cast<int>(state.range(0));
    const Scenario& sc = fcv1Scenario(stones);
    int i = 0;
    for (auto _ : state) {
        ThinkBoard b = sc.boards[i];
        benchmark::DoNotOptimize(fcv1MakeMoveStepped(b, sc.noisy[i]));
        benchmark::DoNotOptimize(b);
        if (++i == SHOTS_PER_KIND) i = 0;
    }
    std::vector<double> misses;
    int countsDiffer = 0;
    for (int k = 0; k < SHOTS_PER_KIND; ++k) {
        ThinkBoard fast = sc.boards[k], plain = sc.boards[k];
        fast.makeMoveExact(sc.noisy[k]);
        fcv1MakeMoveStepped(plain, sc.noisy[k]);
        const double miss = largestMiss(fast, plain);
        if (miss < 0) ++countsDiffer;
        else misses.push_back(miss);
    }
    std::sort(misses.begin(), misses.end());
    auto quantile = [&](double q) {
        return misses.empty() ? 0.0 : misses[static_cast<size_t>(q * (misses.size() - 1))];
    };
    state.counters["miss_mm_median"] = quantile(0.5) * 1000.0;
    state.counters["miss_mm_p90"] = quantile(0.9) * 1000.0;
    state.counters["miss_mm_max"] = quantile(1.0) * 1000.0;
    state.counters["counts_differ"] = countsDiffer;
}

// Start-up cost of the model: integrating the path and resampling it.
void BM_Fcv1BuildModel(benchmark::State& state) {
    for (auto _ : state) {
        const Fcv1Model model;
        benchmark::DoNotOptimize(model.tables.topArc());
    }
}

BENCHMARK(BM_Fcv1BuildModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fcv1MakeMove)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fcv1Stepped)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// Console output plus the fast/plain ratios of this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                realTime[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpuTime[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        struct Kind {
            const char* name;
            const char* fast;
            const char* plain;
            int stones;
        } const kinds[] = {{"empty sheet (free path)", "BM_MakeMove", "BM_PlainBox2D", 0},
                           {"one stone", "BM_MakeMove", "BM_PlainBox2D", 1},
                           {"crowded house (8 stones)", "BM_MakeMove", "BM_PlainBox2D", 8},
                           {"fcv1 empty sheet", "BM_Fcv1MakeMove", "BM_Fcv1Stepped", 0},
                           {"fcv1 crowded house", "BM_Fcv1MakeMove", "BM_Fcv1Stepped", 8}};
        for (const Kind& k : kinds) {
            const std::string arg = "/" + std::to_string(k.stones);
            const std::string fast = k.fast + arg, plain = k.plain + arg;
            if (!realTime.count(fast) || !realTime.count(plain)) continue;
            std::printf("%-26s plain 1 ms Box2D / makeMove: %.0fx real time, %.0fx CPU time\n", k.name,
                        realTime[plain] / realTime[fast], cpuTime[plain] / cpuTime[fast]);
        }
    }

private:
    std::map<std::string, double> realTime, cpuTime;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
