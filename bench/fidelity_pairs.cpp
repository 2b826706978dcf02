#include "bench/fidelity_pairs.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <numbers>

#include "referee/physics/aiming.h"
#include "referee/game/game.h"
#include "referee/game/shot_thrower.h"

namespace Pebblon::Fidelity {

using Referee::EndStones;
using Referee::Point;
using Referee::SeededRandom;
using Referee::Shot;
using Referee::STONE_RADIUS_M;
using Referee::STONES_PER_END;

namespace {

constexpr double DIAMETER = 2.0 * STONE_RADIUS_M;                // m
constexpr double PAIR_SPREAD = Referee::HOUSE_RADIUS + 0.5;      // m, from the tee to the pair's first stone
constexpr double OTHERS_SPREAD = Referee::HOUSE_RADIUS + 1.5;    // m, from the tee to another stone
constexpr int PLACING_ATTEMPTS = 100;                            // per other stone, before it is left out
constexpr double DRAW_SHARE = 0.25;                              // of the cases, draws against the pair
constexpr double DRAW_CONTACT_GAP = 0.001;                       // m, aimed gap of a draw's resting point
constexpr double DRAW_APPROACH_SPREAD = std::numbers::pi / 3.0;  // rad, either side of the line to the thrower
constexpr double TAP_BEYOND = 0.5;                               // m, past the target a soft tap would rest

double uniform(SeededRandom& random, double low, double high) { return low + (high - low) * random.uniformOpen(); }
int uniformIndex(SeededRandom& random, int count) {
    return static_cast<int>(random.next() % static_cast<uint64_t>(count));
}

Point around(Point centre, double distance, double angle) {
    return {centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle)};
}

// A point uniform over the disc of `radius` about the tee.
Point nearTee(SeededRandom& random, double radius) {
    return around({Referee::TEE_X, Referee::TEE_Y}, radius * std::sqrt(random.uniformOpen()),
                  uniform(random, 0.0, 2.0 * std::numbers::pi));
}

bool inPlay(Point p) { return !Referee::beyondBackOrSide(p); }

bool clearOf(Point p, const std::vector<Point>& stones) {
    return std::all_of(stones.begin(), stones.end(),
                       [&](Point s) { return std::hypot(p.x - s.x, p.y - s.y) >= DIAMETER; });
}

// The pair first, then the other stones around it.
std::vector<Point> placeStones(SeededRandom& random) {
    std::vector<Point> stones;
    for (;;) {
        const Point a = nearTee(random, PAIR_SPREAD);
        const Point b =
            around(a, DIAMETER + uniform(random, 0.0, PAIR_GAP_MAX), uniform(random, 0.0, 2.0 * std::numbers::pi));
        if (inPlay(a) && inPlay(b)) {
            stones = {a, b};
            break;
        }
    }
    const int others = uniformIndex(random, PAIR_OTHER_STONES_MAX + 1);
    for (int i = 0; i < others; ++i)
        for (int attempt = 0; attempt < PLACING_ATTEMPTS; ++attempt) {
            const Point p = nearTee(random, OTHERS_SPREAD);
            if (inPlay(p) && clearOf(p, stones)) {
                stones.push_back(p);
                break;
            }
        }
    return stones;
}

double speedOf(const Shot& s) { return std::hypot(s.vx, s.vy); }

// A hit on the stone at `stone`: through a point within a radius of its
// centre, at a weight from a soft tap to a firm takeout.
Shot hit(Point stone, int spin, Referee::PhysicsModel physics, SeededRandom& random) {
    const Point target =
        around(stone, STONE_RADIUS_M * std::sqrt(random.uniformOpen()), uniform(random, 0.0, 2.0 * std::numbers::pi));
    // Down the sheet is towards smaller y in the record's frame.
    const double tap =
        speedOf(Referee::drawTo({target.x, target.y - TAP_BEYOND}, spin, Referee::serverPhysics(physics)));
    const double firm = Referee::serverPhysics(physics).firmHitSpeed(target);
    return Referee::passThrough(target, uniform(random, tap, std::max(tap, firm)), spin,
                                Referee::serverPhysics(physics));
}

// A draw to rest against the stone at `stone`, on the side facing the thrower.
Shot drawAgainst(Point stone, int spin, Referee::PhysicsModel physics, SeededRandom& random) {
    const double towardsThrower = std::numbers::pi / 2.0;  // +y in the record's frame
    const double angle = towardsThrower + uniform(random, -DRAW_APPROACH_SPREAD, DRAW_APPROACH_SPREAD);
    return Referee::drawTo(around(stone, DIAMETER + DRAW_CONTACT_GAP, angle), spin, Referee::serverPhysics(physics));
}

// The referee's noise of `physics` on the asked shot, as its thrower adds it:
// the servers' noise draws from the shots' stream; the classic miss, drawn
// once per shot, is seeded from the asked shot itself, so that it takes
// nothing from that stream.
Shot asThrown(const Shot& asked, Referee::PhysicsModel physics, SeededRandom& random) {
    const Referee::GameSettings settings;
    const uint64_t missSeed = Referee::mixSeed(std::bit_cast<uint64_t>(asked.vx), std::bit_cast<uint64_t>(asked.vy),
                                               static_cast<uint64_t>(asked.spin));
    const Referee::DeliveryNoise noise{settings.noise, settings.serverNoise, settings.maxShotSpeed, missSeed, random};
    const Referee::Delivery delivery = Referee::serverPhysics(physics).deliver(asked, noise);
    // A shot thrown away would not be a shot at the pair; none is asked that fast.
    assert(!delivery.discarded);
    return delivery.thrown;
}

}  // namespace

RecordedShot touchingPairShot(Referee::PhysicsModel physics, SeededRandom& random) {
    const std::vector<Point> stones = placeStones(random);
    const int count = static_cast<int>(stones.size());
    // The thrown stone's slot, then distinct earlier slots for the stones:
    // the slots' parity gives each stone its colour.
    RecordedShot shot{};
    shot.slot = count + uniformIndex(random, STONES_PER_END - count);
    std::vector<int> slots(shot.slot);
    for (int k = 0; k < shot.slot; ++k) slots[k] = k;
    for (int i = 0; i < count; ++i) {
        std::swap(slots[i], slots[i + uniformIndex(random, shot.slot - i)]);
        shot.before[slots[i]] = {stones[i], true};
    }
    const Point target = stones[uniformIndex(random, 2)];
    const int spin = uniformIndex(random, 2);
    const Shot asked = random.uniformOpen() < DRAW_SHARE ? drawAgainst(target, spin, physics, random)
                                                         : hit(target, spin, physics, random);
    shot.thrown = asThrown(asked, physics, random);
    return shot;
}

std::vector<RecordedShot> touchingPairShots(int count, Referee::PhysicsModel physics, uint64_t seed) {
    SeededRandom random(seed);
    std::vector<RecordedShot> shots;
    shots.reserve(count);
    for (int i = 0; i < count; ++i) shots.push_back(touchingPairShot(physics, random));
    return shots;
}

}  // namespace Pebblon::Fidelity
