// How many search workers a decision runs at most: each has its own thread
// slot in the crew and its own random sources.
#pragma once

namespace Pebblon {

inline constexpr int WORKER_COUNT = 8;

}  // namespace Pebblon
