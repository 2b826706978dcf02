// Which game is played: the rules and the model of stone motion, chosen once
// at start (from the command line or from the server's `is_ready`) and
// carried as a value from there on. Nothing reads a global to learn it.
#pragma once

#include <cstdint>

#include "physics/game_rules.h"

namespace Pebblon {

enum class MotionModel : uint8_t {
    Classic,  // the old servers' ice: constant deceleration and curl
    Fcv1,     // the newer servers' ice: speed-dependent deceleration and curl, decaying spin
};

struct GameProfile {
    GameRules rules = STANDARD_RULES;
    MotionModel model = MotionModel::Classic;
};

// The old protocol's game: four protected stones, the classic ice.
inline constexpr GameProfile CLASSIC_PROFILE{};

}  // namespace Pebblon
