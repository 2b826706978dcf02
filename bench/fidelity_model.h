// The player's model of stone motion thrown on a recorded position: the
// stones before the shot enter the player's board as the player receives
// them in that game (from the old servers' frame, or from the newer
// servers' frame through the model's one conversion), the shot is thrown
// exactly as recorded, and the stones at rest come back in the record's
// frame.
#pragma once

#include <array>
#include <vector>

#include "bench/fidelity_shots.h"
#include "physics/game_profile.h"
#include "physics/shot_state.h"

namespace Pebblon::Fidelity {

inline constexpr int COLOURS = 2;

// Resting stones in play of each colour (colour 0 threw the even slots).
using ColourStones = std::array<std::vector<Referee::Point>, COLOURS>;

struct ModelThrow {
    ColourStones stones;      // record frame
    bool handedOver = false;  // to the model's rigid-body finish
    double seconds = 0.0;     // the model's time for the shot
};

// Throws `shot` through the player's `model` on the ice of `physics`. Under
// the newer servers' ice their sheet rule applies to the model's result as
// it applies to theirs: once all rest, a stone that has not wholly crossed
// the hog line is out of play (the classic model does not know that line).
// The classic ice is only played by the classic model. The fcv1 model's
// tables are built on its first shot. The model runs under the contact rule
// `rule`.
ModelThrow throwInModel(const RecordedShot& shot, Referee::PhysicsModel physics, MotionModel model,
                        FastSimulator::ContactRule rule = FastSimulator::ContactRule::Closing);

}  // namespace Pebblon::Fidelity
