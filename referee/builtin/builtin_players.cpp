/*
 * Chooses shots for the built-in players, dispatching on the player's name to a fixed tee draw, a
 * one-shot greedy search or the Monte Carlo player. The greedy path builds candidates from draws
 * cached per physics plus takeouts aimed at the current stones, plays each once through playShot
 * and keeps the one whose resulting position scores best. Team membership is read from parity
 * throughout: a stone or shot index modulo 2 gives its side.
 */
#include "referee/builtin/builtin_players.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "referee/builtin/per_physics.h"
#include "referee/builtin/monte_carlo_player.h"
#include "referee/physics/aiming.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

constexpr double BESIDE_TEE = 0.6;        // m, lateral offset of the draws beside the tee
constexpr double IN_FRONT_OF_TEE = 0.9;   // m, the short draw towards the thrower
constexpr double TIE_BREAK_WEIGHT = 0.1;  // below one point: never outweighs the score

// The draws do not depend on the position: aim them once for each physics.
std::vector<Shot> aimDraws(const ServerPhysics& physics) {
    const Point targets[] = {
        {TEE_X, TEE_Y}, {TEE_X - BESIDE_TEE, TEE_Y}, {TEE_X + BESIDE_TEE, TEE_Y}, {TEE_X, TEE_Y + IN_FRONT_OF_TEE}};
    std::vector<Shot> aimed;
    // Spin is the outer loop and the tee the first target, so the spin 0 tee draw comes first;
    // teeDraw relies on that.
    for (int spin = 0; spin < 2; ++spin)
        for (const Point& t : targets) aimed.push_back(drawTo(t, spin, physics));
    return aimed;
}

// Built-in seats of both teams may aim at once, each on its own thread.
const std::vector<Shot>& draws(PhysicsModel model) {
    return oncePerPhysics<std::vector<Shot>>(model, [](PhysicsModel m) { return aimDraws(serverPhysics(m)); });
}

}  // namespace

// The first of the draws: to the tee, curling towards +x.
Shot teeDraw(PhysicsModel physics) { return draws(physics).front(); }

int stonesLeftInGame(int shotIndex, int end, int ends, int deliveries) {
    assert(shotIndex >= 0 && shotIndex < deliveries && deliveries <= STONES_PER_END);
    // Counts this delivery too: with 16 deliveries, shot 5 gives (16 - 5 + 1) / 2 = 6, namely
    // shots 5, 7, 9, 11, 13 and 15.
    const int thisEnd = (deliveries - shotIndex + 1) / 2;
    // The clamp keeps an extra end, where end >= ends, from subtracting stones.
    return thisEnd + std::max(0, ends - 1 - end) * (deliveries / 2);
}

EndSetup builtinSetup(int side, int end, int regularEnds, const PowerPlayEnds& used) {
    const bool lastRegularEnd = end == regularEnds - 1;
    return lastRegularEnd && !used[side] ? EndSetup::PowerPlayRight : EndSetup::CenterHouse;
}

std::optional<Shot> builtinShot(const std::string& playerArg, const GameProfile& profile, const EndStones& stones,
                                int shotIndex, const BuiltinTurn& turn) {
    if (playerArg == "builtin:greedy") return greedyShot(profile, stones, shotIndex);
    if (playerArg == "builtin:draw") return teeDraw(profile.physics);
    if (playerArg == "builtin:mc") {
        MonteCarloSettings settings;
        settings.budgetMs = monteCarloBudgetMs(turn.timeLeftMs, turn.stonesLeft);
        return chooseMonteCarlo(profile, stones, shotIndex, turn.end, settings).shot;
    }
    // An unknown name yields no shot, leaving the caller to handle it.
    return std::nullopt;
}

std::vector<Shot> greedyCandidates(const EndStones& stones, int shotIndex, PhysicsModel physics) {
    std::vector<Shot> shots = draws(physics);
    // Takeout of the opponent's stone nearest the tee (a placed stone of mixed doubles among them).
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    // Starts at the opponent's parity: for shot 4 it visits stones 1, 3, 5 and so on.
    for (int k = 1 - shotIndex % 2; k < STONES_PER_END; k += 2)
        if (stones[k].inPlay && distanceToTee(stones[k].at) < best) {
            best = distanceToTee(stones[k].at);
            nearest = k;
        }
    if (nearest >= 0) {
        const Point target = stones[nearest].at;
        const ServerPhysics& world = serverPhysics(physics);
        const double speed = world.firmHitSpeed(target);
        for (int spin = 0; spin < 2; ++spin) shots.push_back(passThrough(target, speed, spin, world));
    }
    return shots;
}

double greedyValue(const EndStones& stones, int shotIndex, PhysicsModel physics) {
    const int mine = shotIndex % 2;
    const int score = endScore(serverPhysics(physics), stones);
    // Flips the sign for side 1, so that larger is better for the side throwing.
    double v = mine == 0 ? score : -score;
    int nearest = -1;
    // Starting at the scoring radius with a strict comparison leaves stones at or beyond it out of
    // the tie-break.
    double best = SCORING_RADIUS;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (stones[k].inPlay && distanceToTee(stones[k].at) < best) {
            best = distanceToTee(stones[k].at);
            nearest = k;
        }
    if (nearest >= 0) {
        // Runs from 0 at the scoring radius to 1 at the tee; an own stone halfway in adds 0.1 *
        // 0.5 = 0.05.
        const double closeness = (SCORING_RADIUS - best) / SCORING_RADIUS;
        v += (nearest % 2 == mine ? 1.0 : -1.0) * TIE_BREAK_WEIGHT * closeness;
    }
    return v;
}

Shot greedyShot(const GameProfile& profile, const EndStones& stones, int shotIndex) {
    Shot chosen = teeDraw(profile.physics);
    double bestValue = -std::numeric_limits<double>::infinity();
    for (const Shot& shot : greedyCandidates(stones, shotIndex, profile.physics)) {
        const ShotOutcome outcome = playShot(profile, stones, shotIndex, shot);
        const double v = greedyValue(outcome.stones, shotIndex, profile.physics);
        // Strict, so equal values keep the earlier candidate, and draws precede takeouts.
        if (v > bestValue) {
            bestValue = v;
            chosen = shot;
        }
    }
    return chosen;
}

}  // namespace Pebblon::Referee
