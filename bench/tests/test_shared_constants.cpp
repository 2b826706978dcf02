// The player and the runner share no code, yet both hold the same game: the
// sheet's lines, the stone, the ice laws, the noise and the rules. Each pair
// below is one number written twice, once on each side; a change to one side
// alone shows here. The player often keeps a single-precision literal widened
// to double, so a pair agrees within the rounding of a float.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "client/json/json_setup.h"
#include "physics/classic/classic_noise.h"
#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_ice.h"
#include "physics/fcv1/fcv1_noise.h"
#include "physics/game_rules.h"
#include "physics/sheet.h"
#include "referee/physics/classic/ice_motion.h"
#include "referee/physics/execution_noise.h"
#include "referee/physics/fcv1/fcv1_motion.h"
#include "referee/physics/server_frame.h"
#include "referee/physics/server_physics.h"
#include "referee/protocol/json/json_messages.h"
#include "referee/game/shot_thrower.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/rules/game_profile.h"

namespace Pebblon {
namespace {

namespace R = Referee;

struct Pair {
    const char* what;
    double player;
    double runner;
    double tolerance;  // in the unit of the pair
};

// The rounding of a single-precision literal of size `v`.
double floatRounding(double v) { return std::abs(v) * FLT_EPSILON; }

void expectPairsAgree(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs)
        EXPECT_NEAR(p.player, p.runner, p.tolerance) << p.what << ": player " << p.player << ", runner " << p.runner;
}

TEST(SharedConstants, ClassicSheetAndStoneAgree) {
    // The player's frame has the tee at the origin; the runner's is the
    // servers', the tee at (2.375, 4.88), stones travelling to smaller y.
    const double runnerBackLimit = R::TEE_Y - (R::BACK_LINE_Y - R::STONE_RADIUS_M);
    const double runnerSideLimit = R::TEE_X - R::STONE_RADIUS_M;
    expectPairsAgree({
        {"stone radius, m", STONE_RADIUS, R::STONE_RADIUS_M, floatRounding(STONE_RADIUS)},
        {"house and stone: the scoring distance, m", IN_HOUSE_LIMIT, R::SCORING_RADIUS, floatRounding(IN_HOUSE_LIMIT)},
        {"scoring distance of the classic world, m", IN_HOUSE_LIMIT,
         R::serverPhysics(R::PhysicsModel::Classic).scoringRadius(), floatRounding(IN_HOUSE_LIMIT)},
        {"tee across, m", SERVER_TEE_X, R::TEE_X, 0.0},
        {"tee along, m", SERVER_TEE_Y, R::TEE_Y, floatRounding(SERVER_TEE_Y)},
        {"release to tee, m", RELEASE_DISTANCE, R::RELEASE_Y - R::TEE_Y, floatRounding(RELEASE_DISTANCE)},
        {"release to tee of the classic world, m", RELEASE_DISTANCE,
         R::serverPhysics(R::PhysicsModel::Classic).releasePoint().y - R::TEE_Y, floatRounding(RELEASE_DISTANCE)},
        {"back line: the last centre in play past the tee, m", BACK_LIMIT, runnerBackLimit, floatRounding(BACK_LIMIT)},
        {"side line: the last centre in play off the centre line, m", SIDE_LIMIT, runnerSideLimit,
         floatRounding(SIDE_LIMIT)},
    });
}

TEST(SharedConstants, ClassicIceAndNoiseAgree) {
    const R::NoiseSettings runnerMiss{};
    expectPairsAgree({
        {"deceleration of the ice, m/s^2", FRICTION, R::ICE_FRICTION, floatRounding(FRICTION)},
        {"curl: turn rate of a delivered stone, rad/s", CURL_RATE, R::CURL_RATE_RAD, floatRounding(CURL_RATE)},
        {"miss across the line, m", FastSimulator::LATERAL_SIGMA, runnerMiss.acrossSigma,
         floatRounding(FastSimulator::LATERAL_SIGMA)},
        {"miss along the line, m", FastSimulator::LONGITUDINAL_SIGMA, runnerMiss.alongSigma,
         floatRounding(FastSimulator::LONGITUDINAL_SIGMA)},
    });
}

TEST(SharedConstants, Fcv1SheetAndStoneAgree) {
    const R::ServerPhysics& fcv1 = R::serverPhysics(R::PhysicsModel::Fcv1);
    // The servers' frame is the same on both sides: the hack at the origin.
    const double runnerReleaseToTee = std::hypot(fcv1.releasePoint().x - R::TEE_X, fcv1.releasePoint().y - R::TEE_Y);
    expectPairsAgree({
        {"stone radius, m", FCV1_STONE_RADIUS, R::SERVER_STONE_RADIUS, 0.0},
        {"stone mass, kg", FCV1_STONE_MASS, R::SERVER_STONE_MASS_KG, 0.0},
        {"house radius, m", FCV1_HOUSE_RADIUS, R::SERVER_HOUSE_RADIUS, 0.0},
        {"scoring distance of the fcv1 world, m", FCV1_HOUSE_RADIUS + FCV1_STONE_RADIUS, fcv1.scoringRadius(), 0.0},
        {"hack to tee, m", FCV1_TEE_Y, R::SERVER_TEE_Y, 0.0},
        {"release to tee, m", FCV1_RELEASE_DISTANCE, runnerReleaseToTee, 1e-9},
        {"hog line from the hack, m", FCV1_HOG_Y, R::SERVER_HOG_LINE_Y, 0.0},
        {"back line from the hack, m", FCV1_BACK_LINE_Y, R::SERVER_BACK_LINE_Y, 0.0},
        {"back board from the hack, m", FCV1_BACK_BOARD_Y, R::SERVER_BACK_BOARD_Y, 0.0},
        {"sheet width, m", 2.0 * FCV1_HALF_WIDTH, R::SERVER_SHEET_WIDTH, 0.0},
    });
}

TEST(SharedConstants, Fcv1IceAndNoiseAgree) {
    // The runner computes the servers' ice in single precision, as they do.
    const R::ServerNoiseSettings runnerNoise{};
    const Fcv1NoiseSettings playerNoise{};
    expectPairsAgree({
        {"step, s", FCV1_STEP, R::FCV1_STEP_SECONDS, floatRounding(FCV1_STEP)},
        {"gravity, m/s^2", FCV1_GRAVITY, R::FCV1_GRAVITY, floatRounding(FCV1_GRAVITY)},
        {"deceleration numerator, m/s", FCV1_DECELERATION_NUMERATOR, R::FCV1_DECELERATION_NUMERATOR,
         floatRounding(FCV1_DECELERATION_NUMERATOR)},
        {"deceleration offset, m/s", FCV1_DECELERATION_OFFSET, R::FCV1_DECELERATION_OFFSET,
         floatRounding(FCV1_DECELERATION_OFFSET)},
        {"deceleration constant, g", FCV1_DECELERATION_CONSTANT, R::FCV1_DECELERATION_CONSTANT,
         floatRounding(FCV1_DECELERATION_CONSTANT)},
        {"curl rate at 1 m/s, rad/s", FCV1_CURL_COEFFICIENT, R::FCV1_CURL_RATE, floatRounding(FCV1_CURL_COEFFICIENT)},
        {"curl's speed exponent", FCV1_CURL_SPEED_EXPONENT, R::FCV1_CURL_SPEED_EXPONENT,
         floatRounding(FCV1_CURL_SPEED_EXPONENT)},
        {"spin decay, rad m/s^2", FCV1_SPIN_DECAY, R::FCV1_SPIN_DECAY, floatRounding(FCV1_SPIN_DECAY)},
        {"spin decay's lowest speed, m/s", FCV1_SPIN_DECAY_MIN_SPEED, R::FCV1_SPIN_DECAY_MIN_SPEED,
         floatRounding(FCV1_SPIN_DECAY_MIN_SPEED)},
        {"spin at release, rad/s", FCV1_DELIVERED_SPIN, R::FCV1_DELIVERED_SPIN, floatRounding(FCV1_DELIVERED_SPIN)},
        {"rest: speed or spin that counts as none", FCV1_REST, R::FCV1_REST, 0.0},
        {"noise on the speed, m/s", playerNoise.stddevSpeed, runnerNoise.speedSigma, 0.0},
        {"noise on the direction, rad", playerNoise.stddevAngle, runnerNoise.angleSigma, 0.0},
        {"speed cap, m/s", playerNoise.maxSpeed, runnerNoise.maxSpeed, 0.0},
    });
}

TEST(SharedConstants, RulesAgree) {
    expectPairsAgree({
        {"stones of an end", static_cast<double>(STANDARD_RULES.stonesPerEnd), static_cast<double>(R::STONES_PER_END),
         0.0},
        {"shots the free guard zone protects, four-rock", static_cast<double>(STANDARD_RULES.protectedStones),
         static_cast<double>(R::protectedShotCount(R::RuleSet::FourRock)), 0.0},
    });
}

// The player learns the game on a JSON server from `is_ready`: what the
// runner announces for each of its games, the player reads back as the
// same rules, and with the runner's noise on every thrower.
TEST(SharedConstants, AnnouncedGamesReadTheSame) {
    struct Case {
        R::RuleSet rules;
        int protectedStones;
    } cases[] = {{R::RuleSet::FourRock, 4}, {R::RuleSet::FiveRock, 5}};
    for (const Case& c : cases) {
        R::GameSettings settings;
        settings.profile = {R::PhysicsModel::Fcv1, c.rules};
        const R::ShotThrower thrower(settings, 1);
        const ServerGameSetup setup =
            readGameSetup(Json::parse(R::jsonIsReadyMessage(0, settings, thrower)), std::nullopt);
        EXPECT_EQ(setup.profile.rules.protectedStones, R::protectedShotCount(c.rules)) << R::rulesName(c.rules);
        EXPECT_EQ(setup.profile.rules.protectedStones, c.protectedStones) << R::rulesName(c.rules);
        EXPECT_EQ(setup.profile.rules.stonesPerEnd, R::STONES_PER_END);
        EXPECT_EQ(setup.profile.model, MotionModel::Fcv1);
        for (const auto& team : setup.throwers)
            for (const ThrowerNoise& t : team) {
                EXPECT_TRUE(t.noisy);
                EXPECT_DOUBLE_EQ(t.stddevSpeed, settings.serverNoise.speedSigma);
                EXPECT_DOUBLE_EQ(t.stddevAngle, settings.serverNoise.angleSigma);
                EXPECT_DOUBLE_EQ(t.maxSpeed, settings.serverNoise.maxSpeed);
            }
    }
}

}  // namespace
}  // namespace Pebblon
