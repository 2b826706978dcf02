// Whether two recorded shots are the same: the thrown stone's slot, the shot
// as thrown and the stones before it (where a stone left play is not kept).
#pragma once

#include <gtest/gtest.h>

#include "bench/fidelity_shots.h"

namespace Pebblon::Fidelity {

inline void expectSameShot(const RecordedShot& a, const RecordedShot& b) {
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.thrown.spin, b.thrown.spin);
    EXPECT_DOUBLE_EQ(a.thrown.vx, b.thrown.vx);
    EXPECT_DOUBLE_EQ(a.thrown.vy, b.thrown.vy);
    for (int k = 0; k < Referee::STONES_PER_END; ++k) {
        ASSERT_EQ(a.before[k].inPlay, b.before[k].inPlay);
        if (!a.before[k].inPlay) continue;
        EXPECT_DOUBLE_EQ(a.before[k].at.x, b.before[k].at.x);
        EXPECT_DOUBLE_EQ(a.before[k].at.y, b.before[k].at.y);
    }
}

}  // namespace Pebblon::Fidelity
