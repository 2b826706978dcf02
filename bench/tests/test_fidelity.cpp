// The fidelity bench on the newer servers' game: the player's model sees the
// stones and shots through their frame, their hog line applies to both
// sides, and records are only read under the physics they were played in.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/fidelity_compare.h"
#include "bench/fidelity_model.h"
#include "bench/fidelity_shots.h"
#include "bench/tests/same_shot.h"
#include "referee/protocol/text/text_seats.h"
#include "referee/protocol/text/builtin_text_players.h"
#include "referee/records/record_json.h"
#include "referee/physics/server_frame.h"

namespace Pebblon::Fidelity {
namespace {

using Referee::PhysicsModel;
using Referee::Point;

constexpr PhysicsModel FCV1 = PhysicsModel::Fcv1;
constexpr MotionModel MODELS[] = {MotionModel::Classic, MotionModel::Fcv1};

// Shot `slot` thrown straight down the sheet at `speed` (m/s, their frame)
// with their rotation, after the stones of `before` (their frame).
RecordedShot straightShot(double speed, bool ccw, int slot, std::initializer_list<std::pair<int, Point>> before = {}) {
    RecordedShot shot{};
    for (const auto& [k, at] : before) shot.before[k] = {Referee::recordFromServer(at), true};
    shot.slot = slot;
    shot.thrown = Referee::recordShotFromServer({0.0, speed, ccw});
    return shot;
}

class Fcv1Fidelity : public ::testing::Test {};

TEST_F(Fcv1Fidelity, AStoneOffThePathStaysPutAndTheDrawCurlsToTheSameSide) {
    // A guard on the side the draw does not curl to: a frame mirrored on
    // the way in or out would move it, and a spin read the wrong way round
    // would send the model's draw to the other side of the sheet.
    for (const MotionModel motion : MODELS)
        for (const bool ccw : {true, false}) {
            SCOPED_TRACE(ccw ? "ccw" : "cw");
            SCOPED_TRACE(motion == MotionModel::Fcv1 ? "fcv1 model" : "classic model");
            const double guardX = ccw ? 1.0 : -1.0;  // m, their frame
            const RecordedShot shot = straightShot(2.40, ccw, 1, {{0, {guardX, 35.0}}});

            const ShotComparison c = compareShot(shot, FCV1, motion);
            EXPECT_TRUE(c.inClass[FREE_PATH]);
            ASSERT_TRUE(c.sameStonesInPlay);
            EXPECT_EQ(c.distances.size(), 1u) << "only the thrown stone moved";

            const ModelThrow model = throwInModel(shot, FCV1, motion);
            ASSERT_EQ(model.stones[0].size(), 1u);
            ASSERT_EQ(model.stones[1].size(), 1u);
            const Point guard = Referee::serverFromRecord(model.stones[0][0]);
            EXPECT_NEAR(guard.x, guardX, 1e-9);
            EXPECT_NEAR(guard.y, 35.0, 1e-9);
            const Point thrown = Referee::serverFromRecord(model.stones[1][0]);
            EXPECT_LT(thrown.x * guardX, 0.0) << "curled to x = " << thrown.x;
            EXPECT_GT(thrown.y, 36.0);
        }
}

TEST_F(Fcv1Fidelity, AStoneShortOfTheHogLineLeavesPlayInBoth) {
    const RecordedShot shot = straightShot(1.5, true, 0);
    for (const MotionModel motion : MODELS) {
        EXPECT_TRUE(compareShot(shot, FCV1, motion).sameStonesInPlay);
        EXPECT_TRUE(throwInModel(shot, FCV1, motion).stones[0].empty());
    }
}

// A one-end game between the built-ins under `profile`, as a records line.
std::string recordLine(const Referee::GameProfile& profile, std::vector<RecordedShot>* shots) {
    Referee::GameSettings settings;
    settings.ends = 1;
    settings.profile = profile;
    Referee::GreedyPlayer greedy("greedy", profile);
    Referee::DrawPlayer draw("draw", profile);
    const Referee::GameRecord record = Referee::playGame(greedy, draw, settings, 7, {});
    appendShots(record, shots);
    return Referee::gameRecordJson(record, {});
}

TEST(FidelityRecords, OnlyGamesOfTheAskedPhysicsAreRead) {
    std::vector<RecordedShot> classicShots, fcv1Shots;
    const std::string classic = recordLine({}, &classicShots);
    const std::string fcv1 = recordLine({FCV1, Referee::RuleSet::FiveRock}, &fcv1Shots);
    ASSERT_FALSE(fcv1Shots.empty());
    const std::string path = ::testing::TempDir() + "fidelity_records.jsonl";
    std::ofstream(path) << classic << "\n" << fcv1 << "\nnot a record\n";

    for (const PhysicsModel physics : {PhysicsModel::Classic, FCV1}) {
        SCOPED_TRACE(Referee::physicsName(physics));
        const std::vector<RecordedShot>& expected = physics == FCV1 ? fcv1Shots : classicShots;
        std::vector<RecordedShot> read;
        RecordsSkipped skipped;
        ASSERT_TRUE(shotsFromRecords(path, physics, &read, &skipped));
        EXPECT_EQ(skipped.otherPhysics, 1);
        EXPECT_EQ(skipped.malformed, 1);
        ASSERT_EQ(read.size(), expected.size());
        for (size_t i = 0; i < read.size(); ++i) expectSameShot(read[i], expected[i]);
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace Pebblon::Fidelity
