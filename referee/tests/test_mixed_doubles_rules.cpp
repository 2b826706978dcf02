// Mixed doubles' rules in the runner: the placed stones of every pattern
// and setup, who chooses the setup, the power play's limits, the
// modified free guard zone that protects every stone in play during the
// first three deliveries, and the end's score with the placed stones in it.
#include <gtest/gtest.h>

#include "referee/physics/aiming.h"
#include "referee/rules/mixed_doubles.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

const GameProfile MIXED{PhysicsModel::Fcv1, RuleSet::ModifiedFgz, GameMode::MixedDoubles, 0};
const GameProfile STANDARD_FGZ{PhysicsModel::Fcv1, RuleSet::Fgz};

void expectAt(const SlotStone& stone, Point server, const char* what) {
    ASSERT_TRUE(stone.inPlay) << what;
    const Point at = serverFromRecord(stone.at);
    EXPECT_NEAR(at.x, server.x, 1e-12) << what;
    EXPECT_NEAR(at.y, server.y, 1e-12) << what;
}

TEST(MixedDoublesRules, PlacesTheStonesOfEveryPatternAndSetup) {
    struct Case {
        int pattern;
        double guardY, powerPlayGuardX;
    } cases[] = {{0, 35.350, 1.093}, {1, 35.060, 1.087}, {2, 34.435, 1.073},
                 {3, 34.145, 1.067}, {4, 33.520, 1.053}, {5, 33.230, 1.047}};
    for (const Case& c : cases) {
        struct Setup {
            EndSetup setup;
            Point guard, house;
        } setups[] = {{EndSetup::CenterGuard, {0.0, c.guardY}, {0.0, 38.870}},
                      {EndSetup::CenterHouse, {0.0, c.guardY}, {0.0, 38.870}},
                      {EndSetup::PowerPlayLeft, {-c.powerPlayGuardX, c.guardY}, {-1.219, 38.260}},
                      {EndSetup::PowerPlayRight, {c.powerPlayGuardX, c.guardY}, {1.219, 38.260}}};
        for (const Setup& s : setups) {
            SCOPED_TRACE(std::to_string(c.pattern) + " " + endSetupName(s.setup));
            EndStones stones{};
            placeStones(stones, c.pattern, s.setup);
            expectAt(stones[PLACED_GUARD_SLOT], s.guard, "guard");
            expectAt(stones[PLACED_HOUSE_SLOT], s.house, "house stone");
            int inPlay = 0;
            for (const SlotStone& stone : stones) inPlay += stone.inPlay ? 1 : 0;
            EXPECT_EQ(inPlay, 2);
        }
    }
}

TEST(MixedDoublesRules, SetupNamesAreTheServersRequests) {
    for (const char* name : {"center_guard", "center_house", "pp_left", "pp_right"}) {
        const std::optional<EndSetup> setup = endSetupFromName(name);
        ASSERT_TRUE(setup) << name;
        EXPECT_STREQ(endSetupName(*setup), name);
    }
    EXPECT_FALSE(endSetupFromName("power_play"));
    EXPECT_FALSE(endSetupFromName(""));
}

TEST(MixedDoublesRules, TheChooserFollowsTheScoreAndABlankEndPassesTheChoice) {
    // End 0: team1 chooses. Then the side that did not score; after a blank,
    // the side that did not choose last time; extra ends the same.
    struct Step {
        int scoringSide;  // of the end just played, -1 blank
        int nextChooser;
    } steps[] = {
        {0, 1},   // team0 scored: team1 chooses again
        {1, 0},   // team1 scored: team0
        {-1, 1},  // blank, team0 chose: team1
        {-1, 0},  // blank, team1 chose: team0
        {0, 1},   // team0 scored
        {1, 0},   // team1 scored
        {-1, 1},  // blank after team0 chose
        {0, 1},   // team0 scored: team1 chooses the extra end
    };
    int chooser = FIRST_END_CHOOSER;
    EXPECT_EQ(chooser, 1);
    for (size_t i = 0; i < std::size(steps); ++i) {
        chooser = nextChooser(chooser, steps[i].scoringSide);
        EXPECT_EQ(chooser, steps[i].nextChooser) << "after end " << i;
    }
}

TEST(MixedDoublesRules, TheGuardGoesToTheSideThrowingFirstAndTheHouseStoneToTheHammer) {
    // center_guard: the chooser throws first (and so owns the guard); every other setup: the chooser has the hammer.
    for (int chooser = 0; chooser < 2; ++chooser) {
        EXPECT_EQ(hammerOfSetup(EndSetup::CenterGuard, chooser), 1 - chooser);
        for (const EndSetup s : {EndSetup::CenterHouse, EndSetup::PowerPlayLeft, EndSetup::PowerPlayRight})
            EXPECT_EQ(hammerOfSetup(s, chooser), chooser) << endSetupName(s);
    }
    // Even slots are the side throwing first: the guard's slot is theirs, the house stone's the hammer's.
    for (int hammer = 0; hammer < 2; ++hammer) {
        EXPECT_EQ(teamOfSlot(PLACED_GUARD_SLOT, hammer), 1 - hammer);
        EXPECT_EQ(teamOfSlot(PLACED_HOUSE_SLOT, hammer), hammer);
    }
}

TEST(MixedDoublesRules, APowerPlayOncePerSideAndNeverInAnExtraEnd) {
    constexpr int REGULAR_ENDS = 8;
    struct Case {
        const char* name;
        EndSetup asked;
        int chooser, end;
        PowerPlayEnds used;
        EndSetup granted;
    } cases[] = {
        {"first power play", EndSetup::PowerPlayLeft, 0, 3, {}, EndSetup::PowerPlayLeft},
        {"the other side's used one does not count",
         EndSetup::PowerPlayRight,
         1,
         4,
         {2, std::nullopt},
         EndSetup::PowerPlayRight},
        {"a second one becomes center_house", EndSetup::PowerPlayRight, 0, 5, {2, std::nullopt}, EndSetup::CenterHouse},
        {"in the last regular end", EndSetup::PowerPlayLeft, 1, 7, {}, EndSetup::PowerPlayLeft},
        {"in an extra end it becomes center_house", EndSetup::PowerPlayLeft, 1, 8, {}, EndSetup::CenterHouse},
        {"center_guard is always granted", EndSetup::CenterGuard, 0, 9, {1, 2}, EndSetup::CenterGuard},
        {"center_house is always granted", EndSetup::CenterHouse, 1, 9, {1, 2}, EndSetup::CenterHouse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grantedSetup(c.asked, c.chooser, c.end, REGULAR_ENDS, c.used), c.granted) << c.name;
}

TEST(MixedDoublesRules, ThePlayersThrowFirstAndFifthOrSecondToFourth) {
    // Deliveries alternate: a side's k-th is shot 2k or 2k + 1.
    const int expected[MIXED_DOUBLES_DELIVERIES] = {0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
    for (int shot = 0; shot < MIXED_DOUBLES_DELIVERIES; ++shot)
        EXPECT_EQ(mixedDoublesThrower(shot), expected[shot]) << shot;
}

// A firm hit on the house stone takes it out of play: allowed from the
// fourth delivery on; before, everything goes back and the delivered stone is removed.
TEST(MixedDoublesRules, EveryStoneInPlayIsProtectedDuringTheFirstThreeDeliveries) {
    EndStones placed{};
    placeStones(placed, 0, EndSetup::CenterHouse);
    EndStones before = placed;
    before[PLACED_GUARD_SLOT] = {};  // off the line of the hit
    const Point target = before[PLACED_HOUSE_SLOT].at;
    const ServerPhysics& world = serverPhysics(PhysicsModel::Fcv1);
    const Shot hit = passThrough(target, world.firmHitSpeed(target), 1, world);
    EndContext end;
    end.hammer = 1;

    // The fourth delivery may remove it: the shot does, and nothing is restored.
    const ShotOutcome free = playShot(MIXED, before, 3, hit, nullptr, end);
    ASSERT_FALSE(free.guardZoneFoul);
    ASSERT_FALSE(free.stones[PLACED_HOUSE_SLOT].inPlay) << "the hit must take the house stone out to test anything";
    // A standard fgz_rule does not protect a stone in the house, even at the first shot.
    EXPECT_FALSE(playShot(STANDARD_FGZ, before, 0, hit, nullptr, end).guardZoneFoul);

    for (int shot = 0; shot < 3; ++shot) {
        const ShotOutcome fouled = playShot(MIXED, before, shot, hit, nullptr, end);
        EXPECT_TRUE(fouled.guardZoneFoul) << shot;
        EXPECT_FALSE(fouled.stones[shot].inPlay) << shot;
        EXPECT_TRUE(fouled.stones[PLACED_HOUSE_SLOT].inPlay) << shot;
        EXPECT_EQ(fouled.stones[PLACED_HOUSE_SLOT].at.x, target.x) << shot;
        EXPECT_EQ(fouled.stones[PLACED_HOUSE_SLOT].at.y, target.y) << shot;
    }
    // With the guard in the way the hit takes the guard out instead: a foul
    // as well, and both stones go back where they were.
    const ShotOutcome throughGuard = playShot(MIXED, placed, 1, hit, nullptr, end);
    EXPECT_TRUE(throughGuard.guardZoneFoul);
    for (const int slot : {PLACED_GUARD_SLOT, PLACED_HOUSE_SLOT}) {
        EXPECT_TRUE(throughGuard.stones[slot].inPlay) << slot;
        EXPECT_EQ(throughGuard.stones[slot].at.x, placed[slot].at.x) << slot;
        EXPECT_EQ(throughGuard.stones[slot].at.y, placed[slot].at.y) << slot;
    }
    ASSERT_FALSE(playShot(MIXED, placed, 3, hit, nullptr, end).stones[PLACED_GUARD_SLOT].inPlay)
        << "the hit must take the guard out to test anything";
    // A delivered stone of the thrower's own side is protected too: shot 2 hitting shot 0's stone.
    EndStones own = before;
    own[PLACED_HOUSE_SLOT] = {};
    own[0] = before[PLACED_HOUSE_SLOT];
    EXPECT_TRUE(playShot(MIXED, own, 2, hit, nullptr, end).guardZoneFoul);
}

TEST(MixedDoublesRules, PlacedStonesScoreForTheirOwners) {
    const ServerPhysics& world = serverPhysics(PhysicsModel::Fcv1);
    // center_house: the hammer's house stone 0.465 behind the tee is the only stone in the house.
    EndStones stones{};
    placeStones(stones, 0, EndSetup::CenterHouse);
    EXPECT_EQ(endScore(world, stones), -1);
    // The side throwing first draws to the button: its stone and no other counts.
    stones[4] = {recordFromServer({0.0, 38.405}), true};
    EXPECT_EQ(endScore(world, stones), 1);
    // That stone pushed behind the house stone and the hammer's last on the button: two for the hammer.
    stones[4] = {recordFromServer({0.0, 38.95}), true};
    stones[9] = {recordFromServer({0.0, 38.40}), true};
    EXPECT_EQ(endScore(world, stones), -2);
}

}  // namespace
}  // namespace Pebblon::Referee
