// The physics a game is played on, chosen once from its profile: where a
// stone is released, how a stone flies on an empty sheet (for aiming), how a
// thrown stone moves the others, how the execution noise bends a shot, and
// the sheet's lines that the rules ask about. The classic world and the
// newer servers' world (`fcv1`) stand behind it; nothing else in the runner
// asks which of them it plays on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "referee/physics/stone_paths.h"
#include "referee/physics/throw_result.h"
#include "referee/physics/execution_noise.h"
#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {

// `classic`: constant deceleration and curl, the referee's original ice.
// `fcv1`: the newer tournament servers' model (the name they send for it),
// with their sheet lines, removals and free guard zone.
enum class PhysicsModel { Classic, Fcv1 };

// Sees every step of a stone thrown straight down an empty sheet, as offsets
// from the release point; returning true stops the flight.
class FlightVisitor {
public:
    virtual bool step(Point at, Point next) = 0;

protected:
    ~FlightVisitor() = default;
};

// What bends a shot on its way out of the hand: the classic miss (one draw
// per shot, from `shotSeed`) or the servers' noise (the thrower's own stream).
struct DeliveryNoise {
    const NoiseSettings& miss;
    const ServerNoiseSettings& server;
    double discardAbove;  // m/s: under the classic physics a faster shot is thrown away
    uint64_t shotSeed;
    SeededRandom& throwerStream;
};

struct Delivery {
    Shot thrown;
    bool discarded = false;  // removed unplayed
};

// The noise settings of a game as its record names them, in the record's
// order: some fields before the speed limit, some after the game's names.
struct RecordedNoise {
    std::vector<std::pair<std::string, double>> beforeSpeedLimit;
    double speedLimit = 0.0;  // m/s
    std::vector<std::pair<std::string, double>> afterGameNames;
};

class ServerPhysics {
public:
    virtual ~ServerPhysics() = default;

    // Where a delivered stone starts, in the record's frame.
    virtual Point releasePoint() const = 0;
    // A stone whose centre is nearer the tee than this is in the house.
    virtual double scoringRadius() const = 0;
    // A stone at `at` would be a guard the free guard zone protects.
    virtual bool inFreeGuardZone(Point at) const = 0;

    // The fastest speed aiming tries for a draw, m/s.
    virtual double highestDrawSpeed() const = 0;
    // A speed that carries a struck stone at `target` well through the house, m/s.
    virtual double firmHitSpeed(Point target) const = 0;
    // Flies a stone thrown straight down an empty sheet (velocity (0, -speed))
    // step by step; returns the last offset from the release point reached.
    virtual Point flyStraight(double speed, int spin, FlightVisitor& visit) const = 0;

    // A speed limit given for the game (m/s): the classic world throws faster
    // shots away (the delivery noise's `discardAbove`, set by the caller),
    // the servers' world caps speeds there (`server.maxSpeed`).
    virtual void limitSpeed(double mps, ServerNoiseSettings& server) const = 0;
    // The fastest shot the game plays as asked (m/s): neither thrown away
    // (classic, above `discardAbove`) nor capped (the servers' `maxSpeed`).
    virtual double topSpeed(const ServerNoiseSettings& server, double discardAbove) const = 0;

    // The shot as it leaves the hand.
    virtual Delivery deliver(const Shot& asked, const DeliveryNoise& noise) const = 0;

    // Plays stone `slot` thrown with `thrown` among the stones in play, in the
    // world laid out for `end`. A stone of `protectedSlots` that leaves play
    // sets `protectedRemoved`; `deliveredShortOfHog` says that the delivered
    // stone, untouched or not, lies short of the hog line (in play or
    // already removed for it).
    virtual ThrowResult throwStone(const EndStones& before, int slot, const Shot& thrown,
                                   const std::array<bool, STONES_PER_END>& protectedSlots, const EndContext& end,
                                   StonePathRecorder* recorder) const = 0;

    // The noise settings a record keeps, by their names in the record.
    virtual RecordedNoise recordedNoise(const NoiseSettings& miss, const ServerNoiseSettings& server,
                                        double discardAbove) const = 0;
};

// The one place that turns the profile's choice into a world.
const ServerPhysics& serverPhysics(PhysicsModel model);

}  // namespace Pebblon::Referee
