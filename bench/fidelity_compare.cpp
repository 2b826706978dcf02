/*
 * Plays one recorded shot through the referee's physics and through the player's motion model,
 * then measures how far apart the stones come to rest. The model reports its stones per colour
 * without slots, so each colour's resting stones are first paired by least total distance. A
 * shared threshold, MOVED, decides whether a stone counts as displaced, both for sorting a shot
 * into classes and for choosing which distances are kept. A separate census counts how often
 * recorded positions contain touching stones.
 */
#include "bench/fidelity_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "bench/fidelity_model.h"
#include "referee/physics/fcv1/fcv1_physics.h"
#include "referee/physics/classic/stone_physics.h"

namespace Pebblon::Fidelity {

using Referee::EndStones;
using Referee::Point;
using Referee::STONES_PER_END;

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Pairs the referee's stones `ref` with the player's `model` (same count, at
// most eight) so that the summed distance is least; match[i] indexes model.
std::vector<int> closestMatching(const std::vector<Point>& ref, const std::vector<Point>& model) {
    // Adding a stone to a set raises its number, so counting upwards reaches each set only after
    // its cost is final. With referee stones at x = 0, 1 and model stones at x = 1, 0, set 01
    // costs 1 and set 10 costs 0. The full set then costs 2 by way of 01 and 0 by way of 10, so
    // choice[11] is 0.
    const int n = static_cast<int>(ref.size());
    const int states = 1 << n;
    std::vector<double> cost(states, std::numeric_limits<double>::infinity());
    std::vector<int> choice(states, -1);
    cost[0] = 0.0;
    // State: the set of model stones used by the first popcount(set) ref stones.
    for (int set = 0; set < states; ++set) {
        if (cost[set] == std::numeric_limits<double>::infinity()) continue;
        const int i = __builtin_popcount(set);
        if (i == n) continue;
        for (int j = 0; j < n; ++j) {
            if (set & (1 << j)) continue;
            const double c = cost[set] + distance(ref[i], model[j]);
            if (c < cost[set | (1 << j)]) {
                cost[set | (1 << j)] = c;
                choice[set | (1 << j)] = j;
            }
        }
    }
    std::vector<int> match(n);
    // Walks back from the full set: choice[set] is the model stone given to the last referee stone
    // in it, and removing that bit leaves the set for the one before. In the example above,
    // match[1] = 0 and then match[0] = 1.
    for (int set = states - 1, i = n - 1; i >= 0; --i) {
        match[i] = choice[set];
        set &= ~(1 << choice[set]);
    }
    return match;
}

bool nearAny(Point p, const std::vector<Point>& stones) {
    for (const Point& s : stones)
        if (distance(p, s) <= MOVED) return true;
    return false;
}

}  // namespace

TouchingCensus touchingCensus(const std::vector<RecordedShot>& shots) {
    TouchingCensus t;
    for (const RecordedShot& shot : shots) {
        int stones = 0;
        bool pair = false;
        for (int a = 0; a < STONES_PER_END; ++a) {
            if (!shot.before[a].inPlay) continue;
            ++stones;
            for (int b = a + 1; b < STONES_PER_END; ++b) {
                if (!shot.before[b].inPlay) continue;
                const double gap = distance(shot.before[a].at, shot.before[b].at) - 2 * Referee::STONE_RADIUS_M;
                if (gap >= TOUCHING_GAP) continue;
                // The first touching pair found overwrites both extremes, whatever they held
                // before. Since withPair rises only after the whole position is scanned, pair has
                // to cover earlier finds in the same position.
                t.smallestGap = pair || t.withPair ? std::min(t.smallestGap, gap) : gap;
                t.largestGap = pair || t.withPair ? std::max(t.largestGap, gap) : gap;
                pair = true;
            }
        }
        if (stones >= 2) ++t.positions;
        if (pair) ++t.withPair;
    }
    return t;
}

const char* shotClassName(int shotClass) {
    // Indexed by the class constants, so the order must follow theirs, and shotClass must lie
    // below SHOT_CLASSES.
    static const char* const names[SHOT_CLASSES] = {"free path",     "one collision",      "any collision",
                                                    "touching pair", "six or more stones", "all shots"};
    return names[shotClass];
}

ShotComparison compareShot(const RecordedShot& shot, Referee::PhysicsModel physics, MotionModel motion,
                           FastSimulator::ContactRule rule) {
    ShotComparison r;
    const Referee::ThrowResult ref = physics == Referee::PhysicsModel::Fcv1
                                         ? Referee::simulateFcv1Throw(shot.before, shot.slot, shot.thrown, shot.end)
                                         : Referee::simulateThrow(shot.before, shot.slot, shot.thrown, {});

    const ModelThrow thrown = throwInModel(shot, physics, motion, rule);
    r.modelSeconds = thrown.seconds;
    r.handedOver = thrown.handedOver;
    const ColourStones& model = thrown.stones;

    auto movedInReferee = [&](int k) {
        // The thrown stone always counts as moved, and so does one that left play, whose resting
        // position is then not consulted.
        return k == shot.slot || !ref.stones[k].inPlay || distance(ref.stones[k].at, shot.before[k].at) > MOVED;
    };
    int othersMoved = 0, stonesBefore = 0;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (k != shot.slot && shot.before[k].inPlay) {
            ++stonesBefore;
            if (movedInReferee(k)) ++othersMoved;
        }
    // Model stones carry no slot, so a stone counts as moved there when no model stone of its
    // colour rests within MOVED of its old place. Movement on either side is enough.
    auto involved = [&](int k) { return movedInReferee(k) || !nearAny(shot.before[k].at, model[k % COLOURS]); };
    bool touchingPairMoved = false;
    for (int a = 0; a < STONES_PER_END; ++a)
        for (int b = a + 1; b < STONES_PER_END; ++b)
            if (a != shot.slot && b != shot.slot && shot.before[a].inPlay && shot.before[b].inPlay &&
                distance(shot.before[a].at, shot.before[b].at) < 2 * Referee::STONE_RADIUS_M + TOUCHING_GAP &&
                (involved(a) || involved(b)))
                touchingPairMoved = true;

    r.inClass[FREE_PATH] = !ref.deliveredTouched;
    // Classes overlap. If the thrown stone touches another but shifts it by no more than MOVED,
    // othersMoved stays 0 and the shot is only in the any-collision class of these two.
    r.inClass[ONE_COLLISION] = ref.deliveredTouched && othersMoved == 1;
    r.inClass[ANY_COLLISION] = ref.deliveredTouched;
    r.inClass[TOUCHING_PAIR] = touchingPairMoved;
    r.inClass[SIX_OR_MORE] = stonesBefore >= 6;
    r.inClass[ALL_SHOTS] = true;

    // The referee's resting stones of each colour and their slots.
    ColourStones refStones;
    std::array<std::vector<int>, COLOURS> refSlots;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (ref.stones[k].inPlay) {
            refStones[k % COLOURS].push_back(ref.stones[k].at);
            refSlots[k % COLOURS].push_back(k);
        }
    r.sameStonesInPlay = refStones[0].size() == model[0].size() && refStones[1].size() == model[1].size();
    // Pairing needs equal counts per colour. On a mismatch distances stays empty, while the
    // classes and timing are already filled in.
    if (!r.sameStonesInPlay) return r;
    for (int c = 0; c < COLOURS; ++c) {
        const std::vector<int> match = closestMatching(refStones[c], model[c]);
        for (size_t i = 0; i < refStones[c].size(); ++i) {
            const int k = refSlots[c][i];
            const Point m = model[c][match[i]];
            const bool movedInModel = k == shot.slot || distance(m, shot.before[k].at) > MOVED;
            // Stones that stayed put on both sides are left out, as their near-zero distances
            // would pull the error figures down.
            if (movedInReferee(k) || movedInModel) r.distances.push_back(distance(refStones[c][i], m));
        }
    }
    return r;
}

}  // namespace Pebblon::Fidelity
