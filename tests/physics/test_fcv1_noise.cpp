// The fcv1 execution noise: capping, the two normal errors, and that a
// board playing the fcv1 model throws with it.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_make_move.h"
#include "physics/fcv1/fcv1_noise.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

// Dividing by the shot scale turns the model's velocity back into m/s, the unit of the case table.
double speedOf(const fMoveXY<double>& s) { return std::hypot(s.vx, s.vy) / FCV1_SHOT_SCALE; }
// The angle runs from +y towards +x, hence vx as the first argument; it undoes the sin and cos
// used to build the shots below.
double directionOf(const fMoveXY<double>& s) { return std::atan2(s.vx, s.vy); }

TEST(Fcv1Noise, CapsTheSpeedThenAddsTheErrorsInStandardDeviations) {
    const Fcv1NoiseSettings settings;  // 0.0076 m/s, 0.0018 rad, 4 m/s
    struct Case {
        double speed, direction;  // requested, m/s and rad
        Fcv1NoiseDraw draw;
        double thrownSpeed, thrownDirection;
    } const cases[] = {
        {2.4, 0.02, {0.0, 0.0}, 2.4, 0.02},      {2.4, 0.02, {1.0, 0.0}, 2.4076, 0.02},
        {2.4, 0.02, {0.0, -2.0}, 2.4, 0.0164},   {5.0, 0.0, {0.0, 0.0}, 4.0, 0.0},
        {5.0, 0.0, {-1.0, 1.0}, 3.9924, 0.0018}, {0.001, 0.0, {-1.0, 0.0}, 0.0, 0.0},  // never a negative speed
    };
    // The order shows in the fifth case: 5 m/s is capped to 4, then one deviation down gives 4 -
    // 0.0076 = 3.9924. Adding the error first would give 4.9924, capped to 4.0.
    for (const Case& c : cases) {
        const fMoveXY<double> shot{c.speed * FCV1_SHOT_SCALE * std::sin(c.direction),
                                   c.speed * FCV1_SHOT_SCALE * std::cos(c.direction), FCV1_CCW_SPIN};
        const fMoveXY<double> thrown = applyFcv1Noise(shot, settings, c.draw);
        EXPECT_NEAR(speedOf(thrown), c.thrownSpeed, 1e-12) << c.speed << " " << c.draw.speed;
        // A stone with no speed has no direction to compare.
        if (c.thrownSpeed > 0) { EXPECT_NEAR(directionOf(thrown), c.thrownDirection, 1e-12) << c.direction; }
        EXPECT_EQ(thrown.spin, FCV1_CCW_SPIN);
    }
}

TEST(Fcv1Noise, DrawsAreStandardNormalAndFiniteForEveryUniform) {
    FastSimulator::NoiseEngine engine(12345);
    double sum = 0, sumSq = 0;
    constexpr int N = 20000;
    for (int i = 0; i < N; ++i) {
        const Fcv1NoiseDraw d = fcv1NoiseDraw(FastSimulator::drawNoise(engine));
        sum += d.speed + d.angle;
        sumSq += d.speed * d.speed + d.angle * d.angle;
    }
    // Speed and angle errors are pooled into 40000 samples, so the mean's standard error is
    // 1/sqrt(40000) = 0.005 and the tolerance is six times that.
    EXPECT_NEAR(sum / (2 * N), 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(sumSq / (2 * N)), 1.0, 0.03);
    // A uniform can be exactly 0, where a logarithm would be infinite.
    const Fcv1NoiseDraw edge = fcv1NoiseDraw({0.0, 0.0, 0.999999, 0.5});
    EXPECT_TRUE(std::isfinite(edge.speed) && std::isfinite(edge.angle));
}

TEST(Fcv1Noise, AnFcv1BoardThrowsWithTheModelsNoiseFromTheThrowersEngine) {
    static const Fcv1Model model;
    const fMoveXY<double> shot = fcv1ShotToModel(-0.05, 2.4, false);
    for (uint64_t seed : {1u, 77u, 4242u}) {
        ThinkBoard thrown = makeBoard(10, {});
        thrown.ice = &model;
        FastSimulator::ShotState state;
        // Both engines get the same seed, so the throw and the hand-made noise below use the same
        // uniforms.
        FastSimulator::seedNoiseEngine(state.noise, seed);
        thrown.makeMove(shot, state);

        ThinkBoard expected = makeBoard(10, {});
        expected.ice = &model;
        FastSimulator::NoiseEngine engine;
        FastSimulator::seedNoiseEngine(engine, seed);
        const Fcv1NoiseDraw draw = fcv1NoiseDraw(FastSimulator::drawNoise(engine));
        // makeMoveExact adds no noise of its own, so the error is applied to the shot beforehand.
        expected.makeMoveExact(applyFcv1Noise(shot, model.noise, draw));
        // With 10 shots left, an even number, colour 1 throws.
        ASSERT_EQ(thrown.count[1], 1);
        ASSERT_EQ(expected.count[1], 1);
        // Exact equality is intended: any extra or reordered draw in makeMove would shift the
        // resting point.
        EXPECT_EQ(thrown.stones[1][0].x, expected.stones[1][0].x) << seed;
        EXPECT_EQ(thrown.stones[1][0].y, expected.stones[1][0].y) << seed;
        EXPECT_EQ(thrown.shotsLeft, 9);
    }
}

}  // namespace
}  // namespace Pebblon::Testing
