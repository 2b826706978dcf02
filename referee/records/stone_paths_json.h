// The paths of a shot as a compact JSON value for the game record:
//   {"ms": 40, "stones": [{"slot": 4, "from": 0, "start": [x, y],
//                          "steps": [dx, dy, dx, dy, ...], "left_ms": 2710}]}
// Millimetres; "start" is the stone's point at sample "from" (sample i is
// i * ms after release), each pair of "steps" moves it one sample on.
// "left_ms" is there only for a stone that left play, at that moment.
#pragma once

#include <nlohmann/json.hpp>

#include "referee/physics/stone_paths.h"

namespace Pebblon::Referee {

nlohmann::json shotPathsJson(const ShotPaths& paths);

}  // namespace Pebblon::Referee
