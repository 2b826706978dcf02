// Seeded random boards and shots for property checks of shot execution:
// stones spread over the house and the guard zone, some placed close to a
// stone already there (touching, overlapping or a few millimetres apart, by
// the kind of board asked for), and shots that draw to the house or pass
// through a stone on the sheet.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {

struct RandomBoardKind {
    // Share of the stones after the first placed close to an earlier one.
    double closeShare;
    // Surface gaps (m) of a stone placed close to another one; negative overlaps.
    double closeGapMin, closeGapMax;
    // No two stones closer than this surface gap (m); may be negative.
    double minGap;
};
// Touching and overlapping pairs as the server leaves them, among separate stones.
inline constexpr RandomBoardKind TOUCHING_BOARDS{0.5, -0.0009, 0.0006, -0.001};
// Stones spread at random, never within a millimetre of each other.
inline constexpr RandomBoardKind SEPARATE_BOARDS{0.0, 0.0, 0.0, 0.001};
// Clusters: half of the stones 1 to 20 mm from another, never within a millimetre.
inline constexpr RandomBoardKind CLOSE_BOARDS{0.5, 0.00101, 0.02, 0.001};

struct RandomShot {
    ThinkBoard board;
    fMoveXY<double> shot;
};

// 2 to 15 stones, alternately of colour 0 and 1, the colour to throw next to
// move; a share of the stones after the first is placed close to an earlier one.
inline RandomShot randomShot(std::mt19937_64& rng, const RandomBoardKind& kind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    const int stones = 2 + static_cast<int>(unit(rng) * 14);
    std::vector<PlacedStone> placed;
    while (static_cast<int>(placed.size()) < stones) {
        double x, y;
        if (!placed.empty() && unit(rng) < kind.closeShare) {
            const PlacedStone& near = placed[static_cast<size_t>(unit(rng) * placed.size())];
            const double angle = uniform(-M_PI, M_PI);
            const double distance = STONE_DIAMETER + uniform(kind.closeGapMin, kind.closeGapMax);
            x = near.x + distance * std::sin(angle);
            y = near.y + distance * std::cos(angle);
        } else {
            x = uniform(-1.9, 1.9);
            y = uniform(-4.5, 1.8);
        }
        bool fits = inPlayArea(x, y);
        for (const PlacedStone& p : placed)
            if (std::hypot(p.x - x, p.y - y) < STONE_DIAMETER + kind.minGap) fits = false;
        if (fits) placed.push_back({static_cast<int>(placed.size() % 2), x, y});
    }
    RandomShot r{makeBoard(15 - stones, placed), {}};
    const int spin = unit(rng) < 0.5 ? 0 : 1;
    if (unit(rng) < 0.3) {
        r.shot = drawTo(uniform(-1.5, 1.5), uniform(-2.0, 1.5), spin);
    } else {
        const PlacedStone& target = placed[static_cast<size_t>(unit(rng) * placed.size())];
        r.shot = throughPoint(target.x + uniform(-0.25, 0.25), target.y, uniform(0.05, 8.0), spin);
    }
    return r;
}

}  // namespace Pebblon::Testing
