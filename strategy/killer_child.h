// One candidate of a search node: its code and the playout statistics the
// division search keeps for it.
#pragma once

#include <cstdint>

namespace Pebblon::Brumo {

struct KillerChild {
    int32_t code;     // KillerMove layout
    float visits;     // playouts recorded
    float valueSum;   // sum of their results
    float squareSum;  // sum of the squared results
};

static_assert(sizeof(KillerChild) == 16);

}  // namespace Pebblon::Brumo
