/*
 * Turns a packed shot into reply text that stays within the caller's buffer.
 */
#include "client/text/best_shot_reply.h"

#include <cstdio>

#include "search/move_xy.h"

namespace Pebblon {

std::size_t formatBestShot(uint64_t moveWord, char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    float vx, vy;
    int spin;
    MoveXY{moveWord}.replyValues(&vx, &vy, &spin);
    const int written =
        std::snprintf(out, capacity, "BESTSHOT %f %f %d", static_cast<double>(vx), static_cast<double>(vy), spin);
    if (written < 0) {
        out[0] = '\0';
        return 0;
    }
    // snprintf returns the length of the uncut text: if 30 characters were wanted and capacity is
    // 16, the result is 15.
    const std::size_t length = static_cast<std::size_t>(written);
    return length < capacity ? length : capacity - 1;
}

}  // namespace Pebblon
