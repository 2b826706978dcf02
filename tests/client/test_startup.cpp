// The start-up of the player process, run in this process with a fixed clock.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "client/client_field.h"
#include "client/game_limit.h"
#include "client/startup.h"
#include "eval/eval_tables.h"
#include "loop_harness.h"
#include "physics/sim_tables.h"
#include "physics/zobrist.h"
#include "search/random.h"

namespace Pebblon {
namespace {

// Arithmetic on a denormal input; 0 when denormals are treated as zero.
double denormalTimesOne() {
    volatile double tiny = 1e-310;
    volatile double one = 1.0;
    return tiny * one;
}

TEST(StartUp, BuildsTablesSeedsGeneratorsAndClearsTheRecord) {
    Testing::GameLimitScope restoreLimit(gNLimitGames);
    myField.wins[1] = 3;
    myField.draws[0][1] = 2;
    myField.losses[0] = 1;
    myField.end = 5;  // the rest of the record is left alone
    constexpr uint32_t clock = 1765800000u;
    const char* argv[] = {"pebblon", "-g", "7"};

    startUp(3, argv, clock);

    EXPECT_EQ(gNLimitGames, 7);
    EXPECT_EQ(myField.wins[1], 0);
    EXPECT_EQ(myField.draws[0][1], 0);
    EXPECT_EQ(myField.losses[0], 0);
    EXPECT_EQ(myField.end, 5);
    myField.end = 0;

    EXPECT_NE(hash_table_bx[0], 0u);
    EXPECT_NE(hash_table_vr[15], 0u);
    EXPECT_GT(FastSimulator::FV_FRTable[FastSimulator::SPEED_TABLE_SIZE / 2], 0.0);
    EXPECT_GT(FastSimulator::V_ALLTable[FastSimulator::PATH_TABLE_SIZE / 2].time, 0.0);
    bool anyWinProbability = false;
    for (const auto& row : dWinningPercentage)
        for (double p : row) anyWinProbability = anyWinProbability || p > 0.0;
    EXPECT_TRUE(anyWinProbability);

    const std::vector<ThreadTools> seeded(thread_tools, thread_tools + WORKER_COUNT);
    seedThreadTools(clock);
    for (int k = 0; k < WORKER_COUNT; ++k) {
        EXPECT_EQ(std::memcmp(seeded[k].xorshift, thread_tools[k].xorshift, sizeof seeded[k].xorshift), 0);
        EXPECT_EQ(std::memcmp(seeded[k].dsfmt.status, thread_tools[k].dsfmt.status, sizeof seeded[k].dsfmt.status), 0);
    }

    // Denormals flush to zero here and in threads started afterwards.
    EXPECT_EQ(denormalTimesOne(), 0.0);
    double inWorker = -1.0;
    std::thread worker([&] { inWorker = denormalTimesOne(); });
    worker.join();
    EXPECT_EQ(inWorker, 0.0);
}

}  // namespace
}  // namespace Pebblon
