// The fcv1 model among stones: aiming (draws and pass-through shots land
// where they were aimed) and contacts against the match runner's simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <box2d/box2d.h>

#include "tests/physics/classic_ice.h"
#include "physics/classic/collision.h"
#include "physics/fcv1/fcv1_contact.h"
#include "physics/fcv1/fcv1_make_move.h"
#include "physics/aim/shot_conversion.h"
#include "tests/physics/fcv1_referee.h"
#include "tests/physics/random_boards.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

const Fcv1Model& model() {
    static const Fcv1Model m;
    return m;
}

const Ice& fcv1Ice() { return model(); }

ThinkBoard fcv1Board(int shotsLeft, std::initializer_list<PlacedStone> stones) {
    ThinkBoard b = makeBoard(shotsLeft, stones);
    b.ice = &model();
    return b;
}

TEST(Fcv1Aiming, DrawsComeToRestOnTheirTarget) {
    const fPosXY<double> targets[] = {{0.0, 0.0}, {-1.2, 1.0}, {1.5, -0.8}, {0.4, -4.5}, {-0.9, 1.8}};
    for (const fPosXY<double>& t : targets)
        for (int spin : {FCV1_CW_SPIN, FCV1_CCW_SPIN}) {
            fMoveXY<double> shot{0.0, 0.0, spin};
            FastSimulator::FXYtoFMV(t, &shot, fcv1Ice());
            ThinkBoard b = fcv1Board(10, {});
            ASSERT_EQ(b.makeMoveExact(shot), Brumo::MOVE_RESTED) << t.x << " " << t.y << " " << spin;
            EXPECT_NEAR(b.stones[b.mover()][0].x, t.x, 1e-4) << t.x << " " << t.y << " " << spin;
            EXPECT_NEAR(b.stones[b.mover()][0].y, t.y, 1e-4) << t.x << " " << t.y << " " << spin;
        }
}

// The nearest the free path of `shot` comes to p, sampled every millimetre.
double closestApproach(const fMoveXY<double>& shot, const fPosXY<double>& p) {
    Fcv1Moving s = fcv1ThrownStone(shot);
    double best = std::hypot(s.x - p.x, s.y - p.y);
    while (s.speed > 0.0) {
        s = fcv1Advance(model().tables, s, 0.001);
        best = std::min(best, std::hypot(s.x - p.x, s.y - p.y));
    }
    return best;
}

TEST(Fcv1Aiming, PassThroughShotsPassThroughTheirPoint) {
    struct Case {
        fPosXY<double> p;
        double speed;  // m/s, for the fixed-speed shots
        double extra;  // m, for the shots weighted by the path beyond the point
    } const cases[] = {{{0.0, -0.3}, 3.0, 0.8}, {{1.1, 0.5}, 2.7, 5.0}, {{-0.8, -4.0}, 4.0, 2.44}};
    for (const Case& c : cases)
        for (int spin : {FCV1_CW_SPIN, FCV1_CCW_SPIN}) {
            fMoveXY<double> fixed{0.0, 0.0, spin}, weighted{0.0, 0.0, spin};
            FastSimulator::rotateToPassPointF(c.p, c.speed * FCV1_SHOT_SCALE, &fixed, fcv1Ice());
            FastSimulator::rotateToPassPointGoF(c.p, c.extra, &weighted, fcv1Ice());
            EXPECT_NEAR(std::hypot(fixed.vx, fixed.vy), c.speed * FCV1_SHOT_SCALE, 1e-9);
            EXPECT_LT(closestApproach(fixed, c.p), 1e-3) << c.p.x << " " << c.p.y << " " << spin;
            EXPECT_LT(closestApproach(weighted, c.p), 1e-3) << c.p.x << " " << c.p.y << " " << spin;
            // The weighted shot runs `extra` beyond the point (along its path).
            const Fcv1Moving start = fcv1ThrownStone(weighted);
            const double chord = std::hypot(c.p.x, c.p.y + FCV1_RELEASE_DISTANCE);
            EXPECT_NEAR(model().tables.arcOfSpeed(start.speed), chord + c.extra, 0.01);
        }
}

// Two stones in a Box2D world as the servers set one up, a moving stone
// meeting a resting one; the velocities once they have parted.
std::pair<Fcv1Velocity, Fcv1Velocity> engineContact(double offset, double spin) {
    b2World world(b2Vec2(0.0f, 0.0f));
    auto stone = [&](float x, float y) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        def.bullet = true;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.145f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 19.96f / (3.14159265f * 0.145f * 0.145f);
        fixture.friction = 0.2f;
        fixture.restitution = 1.0f;
        fixture.restitutionThreshold = 0.0f;
        body->CreateFixture(&fixture);
        return body;
    };
    b2Body* a = stone(0.0f, 0.0f);
    b2Body* b = stone(static_cast<float>(offset), 0.5f);
    a->SetLinearVelocity(b2Vec2(0.0f, 2.0f));
    a->SetAngularVelocity(static_cast<float>(spin));
    for (int step = 0; step < 400; ++step) world.Step(0.001f, 8, 3);
    auto velocity = [](const b2Body* s) {
        return Fcv1Velocity{s->GetLinearVelocity().x, s->GetLinearVelocity().y, s->GetAngularVelocity()};
    };
    return {velocity(a), velocity(b)};
}

TEST(Fcv1Contacts, TheContactImpulseMatchesTheEnginesResolution) {
    for (double offset : {0.0, 0.1, 0.2, 0.27})
        for (double spin : {0.0, 1.5707963, -1.5707963}) {
            const auto [engineA, engineB] = engineContact(offset, spin);
            // The same stones at the moment they touch.
            const double ay = 0.5 - std::sqrt(STONE_DIAMETER * STONE_DIAMETER - offset * offset);
            Fcv1Velocity a{0.0, 2.0, spin}, b{0.0, 0.0, 0.0};
            ASSERT_TRUE(fcv1Closing(0.0, ay, a, offset, 0.5, b));
            fcv1Collide(0.0, ay, a, offset, 0.5, b);
            // Slipping (thin hits) and sticking (full hits with spin) alike;
            // the engine meets the thinnest hit a little past touching.
            for (const auto& [model_, engine] : {std::pair{a, engineA}, std::pair{b, engineB}}) {
                EXPECT_NEAR(model_.vx, engine.vx, 0.01) << offset << " " << spin;
                EXPECT_NEAR(model_.vy, engine.vy, 0.01) << offset << " " << spin;
                EXPECT_NEAR(model_.w, engine.w, 0.05) << offset << " " << spin;
            }
            EXPECT_FALSE(fcv1Closing(0.0, ay, a, offset, 0.5, b));
        }
}

struct ContactCase {
    const char* name;
    std::initializer_list<PlacedStone> stones;
    fPosXY<double> through;  // the thrown stone's path passes through this point
    double speed;            // m/s
    int spin;
};

fMoveXY<double> aimedShot(const ContactCase& c) {
    fMoveXY<double> shot{0.0, 0.0, c.spin};
    FastSimulator::rotateToPassPointF(c.through, c.speed * FCV1_SHOT_SCALE, &shot, fcv1Ice());
    return shot;
}

TEST(Fcv1Contacts, OneOrTwoContactsMatchTheRefereesSimulation) {
    const ContactCase cases[] = {
        {"head-on takeout", {{0, 0.0, 0.0}}, {0.0, -STONE_DIAMETER}, 3.0, FCV1_CW_SPIN},
        {"glancing hit", {{0, 0.3, 0.2}}, {0.1, -0.05}, 2.45, FCV1_CCW_SPIN},
        {"guard hit, the guard driven into the house",
         {{0, -0.3, -3.0}, {1, 0.2, 0.4}},
         {-0.3, -3.2},
         2.5,
         FCV1_CW_SPIN},
        {"a stone driven through one touching it",
         {{0, 0.0, 0.0}, {1, 0.0, STONE_DIAMETER}},
         {0.0, -STONE_DIAMETER},
         2.6,
         FCV1_CW_SPIN},
        {"a raise into a touching pair, off centre",
         {{0, 0.1, -0.6}, {1, 0.0, 0.0}, {0, 0.2051, 0.2051}},
         {0.05, -0.9},
         2.6,
         FCV1_CCW_SPIN},
    };
    for (const ContactCase& c : cases) {
        ThinkBoard b = fcv1Board(10, c.stones);
        const fMoveXY<double> shot = aimedShot(c);
        const auto reference = refereeThrow(b, shot);
        EXPECT_EQ(b.makeMoveExact(shot), Brumo::MOVE_COLLIDED) << c.name;
        const double miss = largestMiss(stonesOf(b), reference);
        std::printf("%s: largest miss %.3g m, %zu stones left\n", c.name, miss, reference.size());
        // The engine meets a contact somewhere within a 1 ms step past
        // touching, which turns the line of centres of a thin hit by up to
        // a few milliradians: 1.5 cm covers what that leaves after a contact
        // or two (9 mm measured for the glancing hit).
        EXPECT_LT(miss, 0.015) << c.name;
    }
}

// A cascade through a crowded house: four contacts, each passing on and
// enlarging the differences of the one before. Stepping from the first
// contact on stays within a few centimetres of the referee; the events keep
// the same stones in play, with positions that spread as the chain
// lengthens. The referee lays out its world as the servers' library does,
// one body per stone slot of the end in team order; the model's board knows
// no slots, so its bodies meet their contacts in another order, which a
// chain of four contacts turns into centimetres (3.6 cm here; 0.5 cm or less
// after one or two contacts, above).
TEST(Fcv1Contacts, ACascadeStepsLikeTheRefereeAndTheEventsKeepItsOutcome) {
    const ContactCase c{"crowded house",
                        {{0, 0.0, 0.0}, {1, 0.3, 0.1}, {0, -0.4, 0.5}, {1, 0.5, -0.6}, {0, -0.2, -1.2}, {1, 0.1, 1.0}},
                        {-0.2, -1.45},
                        3.5,
                        FCV1_CCW_SPIN};
    const fMoveXY<double> shot = aimedShot(c);
    ThinkBoard stepped = fcv1Board(10, c.stones), events = stepped;
    const auto reference = refereeThrow(stepped, shot);
    FastSimulator::ShotDiagnostics diagnostics;
    EXPECT_EQ(fcv1MakeMoveExact(stepped, model(), shot, diagnostics, 0), Brumo::MOVE_COLLIDED);
    EXPECT_EQ(diagnostics.rigidBodyHandOvers, 1u) << "with no events allowed the shot is stepped";
    EXPECT_EQ(events.makeMoveExact(shot), Brumo::MOVE_COLLIDED);
    const double steppedMiss = largestMiss(stonesOf(stepped), reference);
    const double eventsMiss = largestMiss(stonesOf(events), reference);
    std::printf("cascade: largest miss %.3g m stepping, %.3g m by events, %zu stones left\n", steppedMiss, eventsMiss,
                reference.size());
    EXPECT_LT(steppedMiss, 0.05);
    EXPECT_LT(eventsMiss, 0.3);  // finite: the same stones of each colour in play
}

// Seeded boards with touching, overlapping and separate stones, and hits of
// every weight at them: the events against plain stepping of the whole shot.
// Cascades spread (see the test above), so the check is on the whole set:
// nearly always the same stones stay in play, most within two centimetres,
// and the events never leave two stones resting inside each other.
TEST(Fcv1Contacts, RandomHitsAgreeWithPlainSteppingAndLeaveNoStonesInsideEachOther) {
    classicTables();  // the random boards' classic shots, unused here
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int SHOTS = 48;
    int sameStones = 0, withinTwoCentimetres = 0;
    for (int k = 0; k < SHOTS; ++k) {
        const RandomShot r = randomShot(rng, k % 2 ? TOUCHING_BOARDS : CLOSE_BOARDS);
        ThinkBoard events = r.board;
        events.ice = &model();
        const auto& target = events.stones[k % 2][0].r < 9 && events.count[k % 2] ? events.stones[k % 2][0]
                                                                                  : events.stones[1 - k % 2][0];
        fMoveXY<double> shot{0.0, 0.0, k % 3 == 0 ? FCV1_CCW_SPIN : FCV1_CW_SPIN};
        FastSimulator::rotateToPassPointGoF({target.x + 0.3 * (unit(rng) - 0.5), target.y}, 0.5 + 6.0 * unit(rng),
                                            &shot, fcv1Ice());
        ThinkBoard stepped = events;
        const int result = events.makeMoveExact(shot);
        fcv1MakeMoveStepped(stepped, shot);
        if (result == Brumo::MOVE_UNCHANGED) continue;  // void: protected stones are not in these boards
        const double miss = largestMiss(stonesOf(events), stonesOf(stepped));
        sameStones += std::isfinite(miss);
        withinTwoCentimetres += miss < 0.02;
        const auto rest = stonesOf(events);
        for (size_t i = 0; i < rest.size(); ++i)
            for (size_t j = i + 1; j < rest.size(); ++j)
                EXPECT_GT(std::hypot(rest[i].x - rest[j].x, rest[i].y - rest[j].y), STONE_DIAMETER - 0.002) << k;
    }
    std::printf("random hits: same stones in play %d of %d, within 2 cm %d\n", sameStones, SHOTS, withinTwoCentimetres);
    // Measured: 48 and 42 of 48.
    EXPECT_GE(sameStones, SHOTS * 9 / 10);
    EXPECT_GE(withinTwoCentimetres, SHOTS * 3 / 4);
}

}  // namespace
}  // namespace Pebblon::Testing
