// The working set of a shot among two or more stones: every stone's motion
// and flag word, shared by the collision loop that advances it and the
// rigid-body finish that takes it over when a cascade runs long.
#pragma once

#include <cstdint>

namespace Pebblon::FastSimulator {

// One stone of the multi-stone working set.
struct FSStone {
    double x, y, direction, time, speed, w;
    uint32_t nearStill;   // resting records this moving stone may still reach
    uint32_t nearMoving;  // moving records this moving stone may still meet
    double range;         // straight-line range left
    double stopTime;      // time until it stops
    int flagWord;         // board flag word: bit 0 colour, bit 3 protected
};
static_assert(sizeof(FSStone) == 80);

struct FSBoard {
    FSStone rec[16];
    uint32_t movingSet;
    int movingCount;
    uint32_t stillSet;
    int stillCount;
};
static_assert(sizeof(FSBoard) == 1296);

}  // namespace Pebblon::FastSimulator
