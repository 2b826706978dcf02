// The paths of moving stones: sampled on a fixed grid of simulated time,
// from release to rest or to the moment a stone leaves play, and only for
// the stones that moved.
#include <gtest/gtest.h>

#include <cmath>

#include "referee/physics/aiming.h"
#include "referee/rules/rules.h"
#include "referee/records/stone_paths_json.h"

namespace Pebblon::Referee {
namespace {

// The classic four-rock game, said once for every case below.
const GameProfile CLASSIC{PhysicsModel::Classic, RuleSet::FourRock};
const ServerPhysics& CLASSIC_ICE = serverPhysics(PhysicsModel::Classic);

// Metres per second equal millimetres per millisecond, so multiplying this by a sample interval in
// milliseconds gives a distance in millimetres with no conversion factor.
constexpr double TOP_SPEED = 40.0;  // m/s; no stone moves faster between two samples

// Returns null for a slot without a path, which the takeout test relies on for the bystander. The
// pointer refers into the given ShotPaths, so it holds only while that object's stone list is
// unchanged.
const StonePath* pathOf(const ShotPaths& paths, int slot) {
    for (const StonePath& p : paths.stones)
        if (p.slot == slot) return &p;
    return nullptr;
}

// Zero only when both coordinates agree, so comparing the result with 0.0 demands the very same
// point.
double mmApart(MillimetrePoint a, MillimetrePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Slots that are not listed stay value-initialised; a listed one is put in play at its point.
EndStones withStones(std::initializer_list<std::pair<int, Point>> placed) {
    EndStones stones{};
    for (const auto& [slot, at] : placed) stones[slot] = {at, true};
    return stones;
}

TEST(RefereeStonePaths, ATakeoutRecordsTheShooterAndTheStoneItRemovesButNotTheBystander) {
    const Point target{TEE_X, TEE_Y};
    const Point bystander{TEE_X - 1.5, 8.0};
    const EndStones before = withStones({{0, target}, {2, bystander}});
    const Shot takeout = passThrough(target, 33.0, 0, CLASSIC_ICE);
    ShotPaths paths;
    // The same shot is played twice from the same position, with and without a recorder. The
    // comparison below is exact, not within a tolerance, so recording may not disturb the
    // simulation at all.
    const ShotOutcome recorded = playShot(CLASSIC, before, 5, takeout, &paths);
    const ShotOutcome plain = playShot(CLASSIC, before, 5, takeout);
    ASSERT_FALSE(recorded.stones[0].inPlay) << "the stone on the tee is knocked out";
    for (int k = 0; k < STONES_PER_END; ++k) {
        EXPECT_EQ(recorded.stones[k].inPlay, plain.stones[k].inPlay) << "recording changes nothing, slot " << k;
        EXPECT_EQ(recorded.stones[k].at.x, plain.stones[k].at.x) << k;
        EXPECT_EQ(recorded.stones[k].at.y, plain.stones[k].at.y) << k;
    }
    EXPECT_EQ(paths.sampleMs, PATH_SAMPLE_MS);
    EXPECT_EQ(pathOf(paths, 2), nullptr) << "a stone that never moved has no path";

    const StonePath* shooter = pathOf(paths, 5);
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->firstSample, 0);
    EXPECT_EQ(mmApart(shooter->points.front(), toMillimetres({TEE_X, RELEASE_Y})), 0.0);
    // The shooter may or may not stay in play after the hit, so its end is checked only when it
    // does; a negative leftAtMs then marks a stone that never left.
    if (recorded.stones[5].inPlay) {
        EXPECT_LT(shooter->leftAtMs, 0);
        EXPECT_EQ(mmApart(shooter->points.back(), toMillimetres(recorded.stones[5].at)), 0.0) << "ends where it rests";
    }

    const StonePath* hit = pathOf(paths, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(mmApart(hit->points.front(), toMillimetres(target)), 0.0) << "starts where it lay";
    // Time of the last sample, counted from release. A path that starts at sample 7 with three
    // points ends at sample 7 + 3 - 1 = 9.
    const int travelMs = (hit->firstSample + static_cast<int>(hit->points.size()) - 1) * PATH_SAMPLE_MS;
    EXPECT_GT(hit->firstSample, 10) << "it starts when the shooter arrives, not at release";
    ASSERT_GE(hit->leftAtMs, 0) << "the moment it left play";
    EXPECT_GT(hit->leftAtMs, hit->firstSample * PATH_SAMPLE_MS);
    EXPECT_LE(hit->leftAtMs, travelMs);
    // Path points are in millimetres while the rules work in metres, hence the division by 1000.
    EXPECT_TRUE(beyondBackOrSide({hit->points.back().x / 1000.0, hit->points.back().y / 1000.0}))
        << "its last point is out of play";

    for (const StonePath& p : paths.stones)
        for (size_t i = 1; i < p.points.size(); ++i)
            EXPECT_LE(mmApart(p.points[i], p.points[i - 1]), TOP_SPEED * PATH_SAMPLE_MS)
                << "slot " << p.slot << " jumps between samples " << i - 1 << " and " << i;
}

TEST(RefereeStonePaths, JsonStepsAddUpToThePoints) {
    ShotPaths paths;
    // Slot 3 starts at sample 7 and leaves play at 1234 ms. Its steps are differences between
    // neighbouring points, x before y: 2370 - 2375 = -5 and 40100 - 41280 = -1180, then -2 and
    // -1100.
    paths.stones.push_back({3, 7, {{2375, 41280}, {2370, 40100}, {2368, 39000}}, 1234});
    paths.stones.push_back({4, 0, {{1000, 5000}, {1010, 4990}}, -1});
    const nlohmann::json j = shotPathsJson(paths);
    EXPECT_EQ(j["ms"], PATH_SAMPLE_MS);
    ASSERT_EQ(j["stones"].size(), 2u);
    const auto& first = j["stones"][0];
    EXPECT_EQ(first["slot"], 3);
    EXPECT_EQ(first["from"], 7);
    EXPECT_EQ(first["start"], nlohmann::json::array({2375, 41280}));
    EXPECT_EQ(first["steps"], nlohmann::json::array({-5, -1180, -2, -1100}));
    EXPECT_EQ(first["left_ms"], 1234);
    EXPECT_FALSE(j["stones"][1].contains("left_ms")) << "only a stone that left play has the moment";
}

}  // namespace
}  // namespace Pebblon::Referee
