// What one playout step at a position node returns, shared by the playout
// (which hands a playout to a node) and the nodes (which play on from it).
#pragma once

#include <cstdint>

namespace Pebblon::Brumo {

// The candidate code played at the node and its value for the colour to
// move there.
struct KillerResult {
    int32_t code;
    double value;
};

// How a node takes a playout: a node found under a coarse key may first hand
// it to the node of the next finer key; a reserved empty-sheet node never does.
inline constexpr int NODE_MAY_REFINE = 0;
inline constexpr int NODE_RESERVED = 1;

}  // namespace Pebblon::Brumo
