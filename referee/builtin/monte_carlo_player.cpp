#include "referee/builtin/monte_carlo_player.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "referee/builtin/per_physics.h"
#include "referee/builtin/builtin_players.h"
#include "referee/builtin/draw_weights.h"
#include "referee/physics/aiming.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

using Clock = std::chrono::steady_clock;

// Draws across the house: a grid around the tee, kept where a stone would count.
constexpr double HOUSE_GRID_STEP = 0.5;   // m
constexpr int HOUSE_GRID_HALF_WIDTH = 3;  // grid points each side of the tee
// Guards: lateral offsets and distances in front of the tee line.
constexpr double GUARD_OFFSETS_X[] = {-0.6, -0.3, 0.0, 0.3, 0.6};  // m
constexpr double GUARD_DISTANCES[] = {2.6, 3.4, 4.4};              // m towards the thrower
// Hits: where on the struck stone the path aims (thin to either side, full),
// and a tap that would come to rest this far behind the stone.
constexpr double HIT_OFFSETS_X[] = {-STONE_RADIUS_M, 0.0, STONE_RADIUS_M};  // m
constexpr double TAP_BEHIND = 1.0;                                          // m
// Weights between the physics' firm hit and the top speed, as fractions of the gap.
constexpr double HIT_WEIGHTS[] = {0.0, 0.5, 1.0};
// The clock: each stone left gets an even share of most of the time left.
constexpr int64_t CLOCK_SHARE_PERCENT = 80;
constexpr int64_t LONGEST_MOVE_MS = 5000;
constexpr int64_t UNTIMED_MOVE_MS = 2000;  // when the protocol does not tell the clock
constexpr uint64_t TRIAL_STREAM_TAG = 0x6d6f6e7465ULL;

// A shot that comes to rest at `target` on an empty sheet, aimed from the table.
Shot placedAt(Point target, int spin, const ServerPhysics& world, const DrawWeights& weights) {
    const Point release = world.releasePoint();
    return passThrough(target, weights.speedFor(std::hypot(target.x - release.x, target.y - release.y)), spin, world);
}

std::vector<Shot> aimPlacements(PhysicsModel model) {
    const ServerPhysics& world = serverPhysics(model);
    const DrawWeights& weights = drawWeights(model);
    std::vector<Point> targets;
    for (int i = -HOUSE_GRID_HALF_WIDTH; i <= HOUSE_GRID_HALF_WIDTH; ++i)
        for (int j = -HOUSE_GRID_HALF_WIDTH; j <= HOUSE_GRID_HALF_WIDTH; ++j) {
            const Point target{TEE_X + i * HOUSE_GRID_STEP, TEE_Y + j * HOUSE_GRID_STEP};
            if (distanceToTee(target) < world.scoringRadius()) targets.push_back(target);
        }
    // Nearest the tee first: those are tried first when the budget is short.
    std::stable_sort(targets.begin(), targets.end(),
                     [](Point a, Point b) { return distanceToTee(a) < distanceToTee(b); });
    for (double dy : GUARD_DISTANCES)
        for (double dx : GUARD_OFFSETS_X) targets.push_back({TEE_X + dx, TEE_Y + dy});
    std::vector<Shot> shots;
    for (const Point& target : targets)
        for (int spin = 0; spin < 2; ++spin) shots.push_back(placedAt(target, spin, world, weights));
    return shots;
}

// The draws and guards do not depend on the position: aim them once for each
// physics. Built-in seats of both teams may ask at once, each on its thread.
const std::vector<Shot>& placements(PhysicsModel model) {
    return oncePerPhysics<std::vector<Shot>>(model, aimPlacements);
}

// Hits on one stone, from a tap to the top speed, thin either side and full.
void addHits(Point at, double topSpeed, const ServerPhysics& world, const DrawWeights& weights,
             std::vector<Shot>& shots) {
    const double firm = std::min(world.firmHitSpeed(at), topSpeed);
    for (double dx : HIT_OFFSETS_X)
        for (int spin = 0; spin < 2; ++spin) {
            const Point aim{at.x + dx, at.y};
            // The record's frame runs from the release point towards -y.
            shots.push_back(placedAt({aim.x, aim.y - TAP_BEHIND}, spin, world, weights));
            for (double w : HIT_WEIGHTS) shots.push_back(passThrough(aim, firm + w * (topSpeed - firm), spin, world));
        }
}

struct Trial {
    Shot shot;
    double noiseless = 0.0;   // value as aimed
    double noisyTotal = 0.0;  // summed over the noisy rounds
};

}  // namespace

int64_t monteCarloBudgetMs(int64_t timeLeftMs, int stonesLeft) {
    if (timeLeftMs < 0) return UNTIMED_MOVE_MS;
    const int64_t share = timeLeftMs * CLOCK_SHARE_PERCENT / 100 / std::max(1, stonesLeft);
    return std::clamp<int64_t>(share, 0, LONGEST_MOVE_MS);
}

double monteCarloTopSpeed(const GameProfile& profile, const MonteCarloSettings& settings) {
    return serverPhysics(profile.physics).topSpeed(settings.server, settings.discardAbove);
}

std::vector<Shot> monteCarloCandidates(const GameProfile& profile, const EndStones& stones, double topSpeed) {
    const ServerPhysics& world = serverPhysics(profile.physics);
    const DrawWeights& weights = drawWeights(profile.physics);
    // Stones nearest the tee first: their hits are tried first.
    std::vector<Point> targets;
    for (const SlotStone& stone : stones)
        if (stone.inPlay) targets.push_back(stone.at);
    std::stable_sort(targets.begin(), targets.end(),
                     [](Point a, Point b) { return distanceToTee(a) < distanceToTee(b); });
    std::vector<Shot> hits;
    for (const Point& at : targets) addHits(at, topSpeed, world, weights, hits);
    // Placements and hits in turn, so that a short budget tries some of each.
    const std::vector<Shot>& placed = placements(profile.physics);
    std::vector<Shot> shots;
    shots.reserve(placed.size() + hits.size());
    for (size_t i = 0; i < std::max(placed.size(), hits.size()); ++i) {
        if (i < placed.size()) shots.push_back(placed[i]);
        if (i < hits.size()) shots.push_back(hits[i]);
    }
    return shots;
}

MonteCarloChoice chooseMonteCarlo(const GameProfile& profile, const EndStones& stones, int shotIndex,
                                  const EndContext& end, const MonteCarloSettings& settings) {
    assert(shotIndex >= 0 && shotIndex < STONES_PER_END && settings.finalists > 0 && settings.noisyThrows > 0);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(settings.budgetMs);
    const Clock::time_point noiselessDeadline = start + std::chrono::milliseconds(settings.budgetMs / 2);
    const ServerPhysics& world = serverPhysics(profile.physics);
    const std::vector<Shot> shots = monteCarloCandidates(profile, stones, monteCarloTopSpeed(profile, settings));
    assert(!shots.empty());

    // Candidates once each, as aimed, in their order of promise, for up to
    // half the budget.
    std::vector<Trial> trials;
    trials.reserve(shots.size());
    for (const Shot& shot : shots) {
        if (!trials.empty() && Clock::now() > noiselessDeadline) break;
        const ShotOutcome outcome = playShot(profile, stones, shotIndex, shot, nullptr, end);
        trials.push_back({shot, greedyValue(outcome.stones, shotIndex, profile.physics), 0.0});
    }
    MonteCarloChoice choice;
    choice.candidates = static_cast<int>(trials.size());
    choice.throws = choice.candidates;
    std::stable_sort(trials.begin(), trials.end(),
                     [](const Trial& a, const Trial& b) { return a.noiseless > b.noiseless; });
    const size_t finalists = std::min(trials.size(), static_cast<size_t>(settings.finalists));

    // The finalists again, in rounds, as the game's noise would throw them:
    // in each round every finalist gets the same miss, so they are compared
    // on equal luck. A round cut short by the clock does not count.
    int rounds = 0;
    std::vector<double> roundValues(finalists);
    while (rounds < settings.noisyThrows && Clock::now() <= deadline) {
        bool complete = true;
        for (size_t f = 0; f < finalists && complete; ++f) {
            SeededRandom stream(mixSeed(settings.seed, TRIAL_STREAM_TAG, static_cast<uint64_t>(shotIndex),
                                        static_cast<uint64_t>(rounds)));
            const DeliveryNoise noise{
                settings.miss, settings.server, settings.discardAbove,
                mixSeed(settings.seed, static_cast<uint64_t>(shotIndex), static_cast<uint64_t>(rounds)), stream};
            const Delivery delivery = world.deliver(trials[f].shot, noise);
            const ShotOutcome outcome = delivery.discarded
                                            ? discardShot(stones, shotIndex)
                                            : playShot(profile, stones, shotIndex, delivery.thrown, nullptr, end);
            roundValues[f] = greedyValue(outcome.stones, shotIndex, profile.physics);
            ++choice.throws;
            complete = Clock::now() <= deadline;
        }
        if (!complete) break;
        for (size_t f = 0; f < finalists; ++f) trials[f].noisyTotal += roundValues[f];
        ++rounds;
    }

    // The best mean of the noisy throws; without any, the best as aimed.
    size_t best = 0;
    for (size_t f = 1; f < finalists && rounds > 0; ++f)
        if (trials[f].noisyTotal > trials[best].noisyTotal) best = f;
    choice.shot = trials[best].shot;
    choice.meanValue = rounds > 0 ? trials[best].noisyTotal / rounds : trials[best].noiseless;
    choice.noisyRounds = rounds;
    return choice;
}

}  // namespace Pebblon::Referee
