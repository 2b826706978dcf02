// The newer servers' physics (`fcv1`) behind the server-physics interface:
// their ice, sheet lines and house, their world laid out as their library
// lays it out, and their noise, which caps a shot's speed and never throws
// a shot away.
#pragma once

#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {

class Fcv1World final : public ServerPhysics {
public:
    Point releasePoint() const override;
    double scoringRadius() const override;
    bool inFreeGuardZone(Point at) const override;
    double highestDrawSpeed() const override;
    double firmHitSpeed(Point target) const override;
    Point flyStraight(double speed, int spin, FlightVisitor& visit) const override;
    void limitSpeed(double mps, ServerNoiseSettings& server) const override;
    double topSpeed(const ServerNoiseSettings& server, double discardAbove) const override;
    Delivery deliver(const Shot& asked, const DeliveryNoise& noise) const override;
    ThrowResult throwStone(const EndStones& before, int slot, const Shot& thrown,
                           const std::array<bool, STONES_PER_END>& protectedSlots, const EndContext& end,
                           StonePathRecorder* recorder) const override;
    RecordedNoise recordedNoise(const NoiseSettings& miss, const ServerNoiseSettings& server,
                                double discardAbove) const override;
};

}  // namespace Pebblon::Referee
