// Plain stepping of the fcv1 ice with contacts, as the newer servers do it:
// every 1 ms the ice acts on every stone, then one Box2D step moves the
// stones and resolves their contacts, until every stone rests. Exact but
// slow (thousands of engine steps a shot); the model hands a shot to it
// only where its own event handling of contacts does not answer.
#pragma once

#include <span>

#include "physics/removal_limits.h"

namespace Pebblon {

// A stone handed to the stepping, in the model's frame.
struct Fcv1RigidStone {
    double x, y;
    double vx, vy;  // m/s
    double w;       // rad/s, counter-clockwise positive
    int flagWord;   // board flag word: colour and protection
    bool inPlay;    // cleared when the stone leaves play, while moving or at rest
};

// Steps until every stone in play rests, then applies the hog line; the
// sheet's lines are those of `limits`. False
// when a protected stone left play: the shot is void and `stones` is not to
// be used. `steps`, when given, receives the number of 1 ms steps taken.
bool fcv1StepToRest(std::span<Fcv1RigidStone> stones, const RemovalLimits& limits = JSON_SERVER_REMOVAL,
                    int* steps = nullptr);

}  // namespace Pebblon
