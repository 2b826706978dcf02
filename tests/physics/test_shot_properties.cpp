// Properties of shot execution over many seeded random boards: no shot makes
// the stones faster in total than the thrown stone was at release, and on
// boards where no two stones are within a millimetre the closing-contact rule
// changes nothing against the rule that let every touching pair collide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "physics/classic/collision.h"
#include "tests/physics/random_boards.h"

namespace Pebblon::Testing {
namespace {

using namespace FastSimulator;

// The thrown stone's kinetic energy per unit mass at release; every path that
// can meet a stone clamps the speed to the tables first.
double releaseEnergy(const fMoveXY<double>& shot) {
    const double speed = std::min(std::hypot(shot.vx, shot.vy), FV_MAX);
    return 0.5 * speed * speed;
}

// The rigid-body finish holds velocities in single precision.
constexpr double ENERGY_ROUNDING = 1e-6;  // relative

struct EnergyTally {
    int shots = 0, collided = 0, exceeded = 0;
    double worstRatio = 0.0;  // peak energy over release energy
};

EnergyTally throwRandomShots(uint64_t seed, int shots, const RandomBoardKind& kind,
                             ContactRule rule = ContactRule::Closing) {
    std::mt19937_64 rng(seed);
    EnergyTally t;
    ShotState state;
    state.contactRule = rule;
    for (int k = 0; k < shots; ++k) {
        RandomShot r = randomShot(rng, kind);
        state.diagnostics.resetKineticEnergyWatch();
        const int result = r.board.makeMoveExact(r.shot, state);
        const double ratio = state.diagnostics.peakKineticEnergy / releaseEnergy(r.shot);
        ++t.shots;
        if (result == 2) ++t.collided;
        if (ratio > 1.0 + ENERGY_ROUNDING) ++t.exceeded;
        t.worstRatio = std::max(t.worstRatio, ratio);
    }
    return t;
}

class ShotProperties : public ShotTest {};

TEST_F(ShotProperties, NoShotRaisesTheEnergyAboveTheThrownStonesAtRelease) {
    struct Case {
        const char* name;
        RandomBoardKind kind;
        uint64_t seed;
    } const cases[] = {{"touching and overlapping pairs", TOUCHING_BOARDS, 11},
                       {"separate stones", SEPARATE_BOARDS, 12},
                       {"clusters of close stones", CLOSE_BOARDS, 15}};
    for (const Case& c : cases) {
        const EnergyTally t = throwRandomShots(c.seed, 20000, c.kind);
        EXPECT_EQ(t.exceeded, 0) << c.name << ": worst ratio " << t.worstRatio;
        EXPECT_GT(t.collided, t.shots / 2) << c.name;  // the boards do meet the collision loop
    }
}

// The watch sees the fault the closing rule mends: with every touching pair
// colliding at every pass, shots onto touching pairs gain energy.
TEST_F(ShotProperties, TheEnergyWatchCatchesRepeatedContacts) {
    const EnergyTally t = throwRandomShots(11, 20000, TOUCHING_BOARDS, ContactRule::EveryContact);
    EXPECT_GT(t.exceeded, 0) << "worst ratio " << t.worstRatio;
}

// Same result code, same stones in play, every position within 1e-9 m.
bool sameOutcome(int resultA, const ThinkBoard& a, int resultB, const ThinkBoard& b) {
    if (resultA != resultB) return false;
    for (int c = 0; c < 2; ++c) {
        if (a.count[c] != b.count[c]) return false;
        for (int i = 0; i < a.count[c]; ++i)
            if (std::hypot(a.stones[c][i].x - b.stones[c][i].x, a.stones[c][i].y - b.stones[c][i].y) > 1e-9)
                return false;
    }
    return true;
}

struct RuleComparison {
    int shots = 0, collided = 0;
    int differing = 0;          // outcome differs between the two rules
    int mended = 0;             // the old rule collided a pair moving apart or let a spin pass the bound
    int differingUnmended = 0;  // differs although the old rule did neither: must never happen
};

RuleComparison compareRules(uint64_t seed, int shots, const RandomBoardKind& kind) {
    std::mt19937_64 rng(seed);
    RuleComparison t;
    ShotState closing, everyContact;
    everyContact.contactRule = ContactRule::EveryContact;
    for (int k = 0; k < shots; ++k) {
        const RandomShot r = randomShot(rng, kind);
        ThinkBoard now = r.board, before = r.board;
        const int resultNow = now.makeMoveExact(r.shot, closing);
        const ShotDiagnostics seen = everyContact.diagnostics;
        const int resultBefore = before.makeMoveExact(r.shot, everyContact);
        const bool mended = everyContact.diagnostics.nonClosingContacts != seen.nonClosingContacts ||
                            everyContact.diagnostics.spinsBeyondBound != seen.spinsBeyondBound;
        const bool same = sameOutcome(resultNow, now, resultBefore, before);
        ++t.shots;
        if (resultNow == 2) ++t.collided;
        if (mended) ++t.mended;
        if (!same) ++t.differing;
        if (!same && !mended) ++t.differingUnmended;
    }
    return t;
}

// Random boards with no two stones within a millimetre: at least 99.99 % of
// the shots play exactly as under the old rule.
TEST_F(ShotProperties, SeparateStonesPlayAsUnderTheOldContactRule) {
    constexpr int SHOTS = 50000;
    const RuleComparison t = compareRules(13, SHOTS, SEPARATE_BOARDS);
    EXPECT_LE(t.differing, SHOTS / 10000) << "of " << SHOTS;
    EXPECT_EQ(t.differingUnmended, 0);
    EXPECT_GT(t.collided, SHOTS / 2);
    RecordProperty("differing", t.differing);
    RecordProperty("mended", t.mended);
}

// Clusters of stones 1 to 20 mm apart meet each other in flight, where the
// old rule repeated contacts too. Every shot in which it did not plays
// exactly as before.
TEST_F(ShotProperties, ClustersDifferOnlyWhereTheOldRuleRepeatedContacts) {
    constexpr int SHOTS = 20000;
    const RuleComparison t = compareRules(14, SHOTS, CLOSE_BOARDS);
    EXPECT_EQ(t.differingUnmended, 0) << "of " << SHOTS;
    EXPECT_GT(t.mended, 0);  // the boards do meet the case
    EXPECT_GT(t.collided, SHOTS / 2);
    RecordProperty("differing", t.differing);
    RecordProperty("mended", t.mended);
}

}  // namespace
}  // namespace Pebblon::Testing
