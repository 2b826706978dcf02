// The match runner's fcv1 simulation as the reference for the player's
// model: a board and a shot in the model's frame and units, thrown through
// the referee's stepping of the servers' physics, and the results compared
// stone by stone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "physics/fcv1/fcv1_frame.h"
#include "physics/board/think_board.h"
#include "referee/physics/fcv1/fcv1_physics.h"
#include "referee/physics/server_frame.h"

namespace Pebblon::Testing {

struct RestingStone {
    int colour;
    double x, y;  // model frame
};

inline std::vector<RestingStone> stonesOf(const Brumo::ThinkBoard& b) {
    std::vector<RestingStone> out;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < b.count[c]; ++k) out.push_back({c, b.stones[c][k].x, b.stones[c][k].y});
    return out;
}

// Where every stone rests after the referee throws `shot` (model units) for
// the board's mover; stones out of play are left out.
inline std::vector<RestingStone> refereeThrow(const Brumo::ThinkBoard& b, const fMoveXY<double>& shot) {
    Referee::EndStones before{};
    std::vector<int> colours;
    for (const RestingStone& s : stonesOf(b)) {
        const fPosXY<double> server = modelToFcv1(s.x, s.y);
        before[colours.size()] = {Referee::recordFromServer({server.x, server.y}), true};
        colours.push_back(s.colour);
    }
    const int slot = static_cast<int>(colours.size());
    colours.push_back(b.mover());
    const Fcv1Shot thrown = modelShotToFcv1(shot);
    const Referee::ThrowResult r =
        Referee::simulateFcv1Throw(before, slot, Referee::recordShotFromServer({thrown.vx, thrown.vy, thrown.ccw}));
    std::vector<RestingStone> out;
    for (size_t k = 0; k < colours.size(); ++k) {
        if (!r.stones[k].inPlay) continue;
        const Referee::Point server = Referee::serverFromRecord(r.stones[k].at);
        const fPosXY<double> p = fcv1ToModel(server.x, server.y);
        out.push_back({colours[k], p.x, p.y});
    }
    return out;
}

// The largest distance from a stone of one set to the nearest stone of the
// same colour in the other (both ways); infinite when the colours' counts differ.
inline double largestMiss(const std::vector<RestingStone>& a, const std::vector<RestingStone>& b) {
    auto count = [](const std::vector<RestingStone>& v, int c) {
        return std::count_if(v.begin(), v.end(), [c](const RestingStone& s) { return s.colour == c; });
    };
    if (count(a, 0) != count(b, 0) || count(a, 1) != count(b, 1)) return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (const auto* from : {&a, &b}) {
        const auto& to = from == &a ? b : a;
        for (const RestingStone& s : *from) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const RestingStone& t : to)
                if (t.colour == s.colour) nearest = std::min(nearest, std::hypot(t.x - s.x, t.y - s.y));
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}

}  // namespace Pebblon::Testing
