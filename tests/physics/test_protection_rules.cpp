// The protection rules and removal limits as the player's model plays them on
// the fcv1 ice, shot by shot: the JSON servers' five-rock rule, and the HTTP
// servers' `fgz_rule` and `no_tick_rule` with their own lines. A void shot
// leaves every stone where it was and takes the delivered stone off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "physics/aim/shot_conversion.h"
#include "physics/board/think_board.h"
#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/game_rules.h"
#include "tests/physics/counted_throw.h"

namespace Pebblon::Testing {
namespace {

using Brumo::MOVE_COLLIDED;
using Brumo::MOVE_RESTED;
using Brumo::MOVE_UNCHANGED;
using Brumo::ThinkBoard;

constexpr GameRules FIVE_ROCK{16, 5};  // the JSON servers' rule and lines
constexpr GameRules FGZ = httpServerRules(ProtectionRule::EveryGuard);
constexpr GameRules NO_TICK = httpServerRules(ProtectionRule::CentreLine);
constexpr GameRules MIXED = mixedDoublesRules();  // deliveries 0 to 9 are shots 6 to 15

// One fcv1 ice per set of lines, as the search context sets it from the rules.
const Fcv1Model& iceFor(const GameRules& rules) {
    static const Fcv1Model json;
    static const Fcv1Model http = [] {
        Fcv1Model m;
        m.removal = HTTP_SERVER_REMOVAL;
        return m;
    }();
    return rules.removal.onLimitInPlay ? http : json;
}

struct Placed {
    int colour;
    double x, y;  // m, the model's frame
};

// The board as a decision sets it up before shot number `shot` of an end.
ThinkBoard boardAt(const GameRules& rules, int shot, std::initializer_list<Placed> stones) {
    ThinkBoard b;
    b.ice = &iceFor(rules);
    b.clear();
    b.freeGuardEndShotsLeft = rules.freeGuardEndShotsLeft();
    b.protection = rules.protection;
    b.shotsLeft = rules.lastShot() - shot;
    for (const Placed& s : stones) b.pushStone(s.colour, s.x, s.y);
    if (b.count[0] + b.count[1] > 0) b.deriveFromStones();
    return b;
}

// A shot of `speed` m/s whose path passes through p.
fMoveXY<double> through(const GameRules& rules, double x, double y, double speed, int spin = FCV1_CW_SPIN) {
    fMoveXY<double> shot{0.0, 0.0, spin};
    FastSimulator::rotateToPassPointF({x, y}, speed * FCV1_SHOT_SCALE, &shot, iceFor(rules));
    return shot;
}

fMoveXY<double> drawTo(const GameRules& rules, double x, double y, int spin) {
    fMoveXY<double> shot{0.0, 0.0, spin};
    FastSimulator::FXYtoFMV({x, y}, &shot, iceFor(rules));
    return shot;
}

bool sameStones(const ThinkBoard& a, const ThinkBoard& b) {
    return a.count[0] == b.count[0] && a.count[1] == b.count[1] &&
           std::memcmp(a.stones, b.stones, sizeof a.stones) == 0;
}

// An off-centre guard and a centre-line guard, either side's.
constexpr Placed SIDE_GUARD{1, -0.6, -4.0};
constexpr Placed OWN_SIDE_GUARD{0, -0.6, -4.0};
constexpr Placed CENTRE_GUARD{1, 0.0, -4.0};
constexpr Placed HOUSE_STONE{1, 0.3, 0.2};
constexpr Placed OWN_HOUSE_STONE{0, 0.3, 0.2};
constexpr double TAKEOUT_SPEED = 3.5;  // m/s
constexpr double TICK_SPEED = 2.4;     // m/s
// A tick: the thrown stone's centre passes this far beside the guard's.
constexpr double TICK_OFFSET = 0.25;  // m

struct RuleCase {
    const char* what;
    GameRules rules;
    int shot;  // shot number of the end, colour 0 to throw (even)
    Placed target;
    double speed;   // m/s
    double offset;  // m, beside the target's centre
    bool voided;
};

// Colour 0 throws `shot` at the target; a void shot leaves the board as it
// was less the delivered stone, a legal one moves (or removes) the target.
void expectRuleCase(const RuleCase& c) {
    SCOPED_TRACE(c.what);
    ThinkBoard b = boardAt(c.rules, c.shot, {c.target, {1, 1.2, 0.5}});
    const ThinkBoard before = b;
    const int result = throwExactly(b, through(c.rules, c.target.x + c.offset, c.target.y, c.speed));
    if (c.voided) {
        EXPECT_EQ(result, MOVE_UNCHANGED);
        EXPECT_TRUE(sameStones(b, before));
        return;
    }
    ASSERT_EQ(result, MOVE_COLLIDED);
    EXPECT_FALSE(sameStones(b, before));
}

TEST(ProtectionRules, EachRuleVoidsTheShotsItForbidsAndNoOthers) {
    const std::vector<RuleCase> cases = {
        // Taking out an opponent's guard off the centre line.
        {"five-rock, shot 4: guard taken out", FIVE_ROCK, 4, SIDE_GUARD, TAKEOUT_SPEED, 0.0, true},
        {"fgz, shot 2: guard taken out", FGZ, 2, SIDE_GUARD, TAKEOUT_SPEED, 0.0, true},
        {"fgz, shot 4 (last protected): guard taken out", FGZ, 4, SIDE_GUARD, TAKEOUT_SPEED, 0.0, true},
        {"no-tick, shot 2: the same guard taken out", NO_TICK, 2, SIDE_GUARD, TAKEOUT_SPEED, 0.0, false},
        // One's own guard: the five-rock rule protects only the opponent's.
        {"five-rock, shot 2: own guard taken out", FIVE_ROCK, 2, OWN_SIDE_GUARD, TAKEOUT_SPEED, 0.0, false},
        {"fgz, shot 2: own guard taken out", FGZ, 2, OWN_SIDE_GUARD, TAKEOUT_SPEED, 0.0, true},
        // A centre-line guard ticked aside, still in play.
        {"no-tick, shot 2: centre guard ticked", NO_TICK, 2, CENTRE_GUARD, TICK_SPEED, TICK_OFFSET, true},
        {"no-tick, shot 4 (last protected): centre guard ticked", NO_TICK, 4, CENTRE_GUARD, TICK_SPEED, TICK_OFFSET,
         true},
        {"fgz, shot 2: centre guard ticked", FGZ, 2, CENTRE_GUARD, TICK_SPEED, TICK_OFFSET, false},
        {"five-rock, shot 2: centre guard ticked", FIVE_ROCK, 2, CENTRE_GUARD, TICK_SPEED, TICK_OFFSET, false},
        // Mixed doubles: every stone in play, in the house or not, either side's.
        {"mixed doubles, delivery 0: stone in the house taken out", MIXED, 6, HOUSE_STONE, TAKEOUT_SPEED, 0.0, true},
        {"mixed doubles, delivery 2: own stone in the house taken out", MIXED, 8, OWN_HOUSE_STONE, TAKEOUT_SPEED, 0.0,
         true},
        {"mixed doubles, delivery 2: guard taken out", MIXED, 8, SIDE_GUARD, TAKEOUT_SPEED, 0.0, true},
        {"mixed doubles, delivery 2: centre guard ticked, still in play", MIXED, 8, CENTRE_GUARD, TICK_SPEED,
         TICK_OFFSET, false},
        {"fgz, shot 2: stone in the house taken out", FGZ, 2, HOUSE_STONE, TAKEOUT_SPEED, 0.0, false},
    };
    for (const RuleCase& c : cases) expectRuleCase(c);
}

TEST(ProtectionRules, TheFirstUnprotectedShotMayRemoveOrTickAnything) {
    // The first shot after the rule's (odd: colour 1 throws): the same shots, mirrored in colour.
    for (const auto& [what, rules, shot, target, speed, offset] :
         {std::tuple{"fgz: guard taken out", FGZ, 5, SIDE_GUARD, TAKEOUT_SPEED, 0.0},
          std::tuple{"no-tick: centre guard ticked", NO_TICK, 5, CENTRE_GUARD, TICK_SPEED, TICK_OFFSET},
          std::tuple{"mixed doubles, delivery 3: stone in the house taken out", MIXED, 9, HOUSE_STONE, TAKEOUT_SPEED,
                     0.0}}) {
        SCOPED_TRACE(what);
        ThinkBoard b = boardAt(rules, shot, {{0, target.x, target.y}, {0, 1.2, 0.5}});
        const ThinkBoard before = b;
        EXPECT_EQ(throwExactly(b, through(rules, target.x + offset, target.y, speed)), MOVE_COLLIDED);
        EXPECT_FALSE(sameStones(b, before));
    }
}

TEST(ProtectionRules, MarksFollowTheRuleWhoeverThrewTheStone) {
    struct Case {
        const char* what;
        GameRules rules;
        Placed stone;
        bool protectedNext;  // from shot 3, colour 1 to throw
    };
    const Case cases[] = {
        {"fgz: own guard of the thrower", FGZ, {1, -0.6, -4.0}, true},
        {"fgz: centre 1.85 m from the tee, in front of the tee line", FGZ, {0, 0.0, -1.85}, true},
        {"fgz: centre 1.80 m from the tee", FGZ, {0, 0.0, -1.80}, false},
        {"fgz: beside the house, behind the tee line", FGZ, {0, 1.9, 0.1}, false},
        {"five-rock: the thrower's own guard", FIVE_ROCK, {1, -0.6, -4.0}, false},
        {"five-rock: centre 1.85 m from the tee (in the house with its radius)", FIVE_ROCK, {0, 0.0, -1.85}, false},
        {"no-tick: on the line", NO_TICK, {1, 0.14, -4.0}, true},
        {"no-tick: off the line", NO_TICK, {0, 0.16, -4.0}, false},
        {"no-tick: on the line, in the house", NO_TICK, {0, 0.0, -1.7}, false},
        {"no-tick: on the line, short of the hog line", NO_TICK, {0, 0.0, -6.45}, false},
    };
    for (const Case& c : cases) {
        const ThinkBoard b = boardAt(c.rules, 3, {c.stone});
        const bool marked = (b.flags[c.stone.colour][0] & Brumo::FLAG_PROTECTED) != 0;
        EXPECT_EQ(marked, c.protectedNext) << c.what;
        const ThinkBoard later = boardAt(c.rules, 5, {c.stone});
        EXPECT_EQ(later.flags[c.stone.colour][0], c.stone.colour) << c.what << ": no mark once the rule is over";
    }
}

TEST(RemovalLimits, TheHttpServersLinesAgainstTheJsonServers) {
    struct Case {
        const char* what;
        double x, y;  // m, the model's frame
        bool jsonInPlay, httpInPlay;
    };
    const double hog = FCV1_HOG_Y - FCV1_TEE_Y, back = FCV1_BACK_LINE_Y - FCV1_TEE_Y;
    const Case cases[] = {
        {"|x| just below 2.085", 2.084, 0.0, true, true},
        {"|x| on 2.085", -2.085, 0.0, true, true},
        {"|x| just above 2.085", 2.086, 0.0, true, false},
        {"|x| 2.24: touching the side line", -2.24, 0.0, false, false},
        {"centre just past the back line", 0.0, back + 0.001, true, false},
        {"centre on the hog line", 0.0, hog, false, true},
        {"centre just short of the hog line", 0.0, hog - 0.001, false, false},
        {"stone wholly past the back line", 0.0, back + 0.15, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iceFor(FIVE_ROCK).inPlayAtRest(c.x, c.y), c.jsonInPlay) << c.what;
        EXPECT_EQ(iceFor(FGZ).inPlayAtRest(c.x, c.y), c.httpInPlay) << c.what;
        EXPECT_EQ(inPlayAtRest(NO_TICK.removal, c.x, c.y), c.httpInPlay) << c.what;
    }
}

TEST(RemovalLimits, ADrawBesideTheSideLineRestsOrGoesByTheServersLines) {
    // Curling to +x, the stone is farthest to the side where it rests.
    struct Case {
        double x;
        bool jsonRests, httpRests;
    };
    for (const Case& c : {Case{2.07, true, true}, Case{2.10, true, false}, Case{2.25, false, false}}) {
        for (const GameRules& rules : {FIVE_ROCK, FGZ}) {
            ThinkBoard b = boardAt(rules, 6, {});
            const int result = throwExactly(b, drawTo(rules, c.x, -0.5, FCV1_CW_SPIN));
            const bool rests = rules.removal.onLimitInPlay ? c.httpRests : c.jsonRests;
            EXPECT_EQ(result, rests ? MOVE_RESTED : MOVE_UNCHANGED)
                << c.x << (rules.removal.onLimitInPlay ? " http" : " json");
            EXPECT_EQ(b.count[0], rests ? 1 : 0) << c.x;
        }
    }
}

}  // namespace
}  // namespace Pebblon::Testing
