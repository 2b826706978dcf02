// The start-up of the player process, run in this process with a fixed clock.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "client/text/client_field.h"
#include "client/game_limit.h"
#include "client/startup.h"
#include "eval/eval_tables.h"
#include "physics/classic/sim_tables.h"
#include "search/random.h"

namespace Pebblon {
namespace {

// Arithmetic on a denormal input; 0 when denormals are treated as zero.
double denormalTimesOne() {
    volatile double tiny = 1e-310;
    volatile double one = 1.0;
    return tiny * one;
}

TEST(StartUp, BuildsTablesSeedsGeneratorsAndMakesAClearedContext) {
    constexpr uint32_t clock = 1765800000u;
    const char* argv[] = {"pebblon", "-g", "7"};

    const StartUp started = startUp(3, argv, clock);

    ASSERT_NE(started.context, nullptr) << started.failure;
    PlayerContext& context = *started.context;
    EXPECT_EQ(context.gameLimit(), 7);
    const ClientField& field = context.field();
    const ClientField zero{};
    EXPECT_EQ(std::memcmp(&field, &zero, sizeof field), 0);

    EXPECT_GT(context.classicTables().FV_FRTable[FastSimulator::SPEED_TABLE_SIZE / 2], 0.0);
    EXPECT_GT(context.classicTables().V_ALLTable[FastSimulator::PATH_TABLE_SIZE / 2].time, 0.0);
    // The boards of a classic game play on the context's own tables.
    const auto* ice = dynamic_cast<const ClassicIce*>(&context.search().boardIce());
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(&ice->tables(), &context.classicTables());
    bool anyWinProbability = false;
    for (const auto& row : context.eval().dWinningPercentage)
        for (double p : row) anyWinProbability = anyWinProbability || p > 0.0;
    EXPECT_TRUE(anyWinProbability);

    ThreadTools expected[WORKER_COUNT];
    seedThreadTools(expected, clock);
    const ThreadTools* seeded = context.search().thread_tools;
    for (int k = 0; k < WORKER_COUNT; ++k) {
        EXPECT_EQ(std::memcmp(seeded[k].xorshift, expected[k].xorshift, sizeof expected[k].xorshift), 0);
        EXPECT_EQ(std::memcmp(seeded[k].dsfmt.status, expected[k].dsfmt.status, sizeof expected[k].dsfmt.status), 0);
    }

    // The tables are the context's own: two contexts do not share them.
    const StartUp other = startUp(1, argv, clock);
    ASSERT_NE(other.context, nullptr);
    EXPECT_NE(&other.context->search().tables.bdTT, &context.search().tables.bdTT);
    EXPECT_EQ(other.context->gameLimit(), DEFAULT_GAME_LIMIT);

    // Denormals flush to zero here and in threads started afterwards.
    EXPECT_EQ(denormalTimesOne(), 0.0);
    double inWorker = -1.0;
    std::thread worker([&] { inWorker = denormalTimesOne(); });
    worker.join();
    EXPECT_EQ(inWorker, 0.0);
}

}  // namespace
}  // namespace Pebblon
