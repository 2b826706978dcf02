// One recorded shot thrown through the player's model of stone motion and
// through the referee's physics, with no further noise: which stones each
// leaves in play, how far apart the same stone comes to rest, whether the
// model handed the shot to its rigid-body finish, and how long it took.
#pragma once

#include <vector>

#include "bench/fidelity_shots.h"
#include "physics/game_profile.h"
#include "physics/shot_state.h"

namespace Pebblon::Fidelity {

// Classes a shot belongs to (several may hold at once).
enum ShotClass {
    FREE_PATH,      // in the referee the thrown stone touched nothing
    ONE_COLLISION,  // it touched, and exactly one other stone moved
    ANY_COLLISION,  // it touched something
    TOUCHING_PAIR,  // a stone of a pair within contact distance moved in either model
    SIX_OR_MORE,    // six or more stones in play before the throw
    ALL_SHOTS,
    SHOT_CLASSES
};
const char* shotClassName(int shotClass);

// Two stones closer than a diameter plus this (m) count as a touching pair:
// the player's own contact tolerance.
inline constexpr double TOUCHING_GAP = 0.0006;
// A stone displaced by more than this (m) has moved.
inline constexpr double MOVED = 0.001;

struct ShotComparison {
    bool inClass[SHOT_CLASSES] = {};
    bool sameStonesInPlay = false;  // per colour the same number of stones in play
    std::vector<double> distances;  // m, per stone that moved in either, when the same stones remain
    bool handedOver = false;        // to the model's rigid-body finish
    double modelSeconds = 0.0;
};

// The shot thrown on the referee's `physics` and through the player's
// `model` of it; the model runs under the contact rule `rule`.
ShotComparison compareShot(const RecordedShot& shot, Referee::PhysicsModel physics = Referee::PhysicsModel::Classic,
                           MotionModel model = MotionModel::Classic,
                           FastSimulator::ContactRule rule = FastSimulator::ContactRule::Closing);

// How often the position before a shot holds a touching pair.
struct TouchingCensus {
    int positions = 0;         // positions before a shot with two or more stones
    int withPair = 0;          // of those, holding a pair within contact distance
    double smallestGap = 0.0;  // m, surface gaps of those pairs (negative: overlap)
    double largestGap = 0.0;
};
TouchingCensus touchingCensus(const std::vector<RecordedShot>& shots);

}  // namespace Pebblon::Fidelity
