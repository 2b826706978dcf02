#include "strategy/end_plans.h"

#include <gtest/gtest.h>

#include <iterator>

namespace Pebblon {
namespace {

// A bit source that answers a fixed bit and counts how often it was asked.
struct CountingBits {
    int bit;
    int* calls;
    int operator()() const {
        ++*calls;
        return bit;
    }
};

struct PlanCase {
    int endsLeft, lead;
    int planIfOne, planIfZero;  // equal where the table leaves no choice
};

void expectPlans(int (*planFor)(int, int, const PlanBitSource&), const PlanCase* cases, size_t n, const char* role) {
    for (size_t i = 0; i < n; ++i) {
        const PlanCase& c = cases[i];
        int calls = 0;
        EXPECT_EQ(planFor(c.endsLeft, c.lead, CountingBits{1, &calls}), c.planIfOne)
            << role << " E=" << c.endsLeft << " D=" << c.lead;
        EXPECT_EQ(planFor(c.endsLeft, c.lead, CountingBits{0, &calls}), c.planIfZero)
            << role << " E=" << c.endsLeft << " D=" << c.lead;
        // A fixed cell must not consume random bits; a choice uses one each.
        EXPECT_EQ(calls, c.planIfOne == c.planIfZero ? 0 : 2) << role << " E=" << c.endsLeft << " D=" << c.lead;
    }
}

TEST(EndPlans, PlanForTheSideThrowingFirst) {
    const PlanCase cases[] = {
        {0, 6, 5, 5},  {0, 4, 5, 5},  {0, 3, 1, 1},  {0, 2, 1, 1},  {0, 1, 3, 3},   {0, -5, 3, 3},
        {1, 4, 5, 5},  {1, 3, 1, 1},  {1, 1, 1, 1},  {1, 0, 1, 3},  {1, -1, 3, 3},  {2, 5, 2, 2},
        {2, 2, 2, 2},  {2, 1, 1, 1},  {2, 0, 1, 4},  {2, -1, 4, 4}, {2, -2, 3, 3},  {2, -7, 3, 3},
        {3, 4, 5, 5},  {4, 3, 2, 2},  {5, 2, 4, 2},  {6, 1, 4, 1},  {3, 0, 4, 1},   {4, -1, 4, 1},
        {5, -2, 4, 4}, {6, -3, 3, 3}, {3, -9, 3, 3}, {-1, 4, 5, 5}, {-1, 0, 4, 1},  {-2, -3, 3, 3},  // extra ends
        {7, 2, 2, 2},  {9, 1, 2, 4},  {8, 0, 2, 4},  {7, -1, 4, 4}, {12, -6, 4, 4},
    };
    expectPlans(planForFirst, cases, std::size(cases), "first");
}

TEST(EndPlans, PlanForTheHammerSide) {
    const PlanCase cases[] = {
        {0, 2, 8, 8},  {0, 1, 6, 6},    {0, -1, 6, 6}, {0, -2, 7, 7},    {0, -3, 7, 7},   {0, -4, 10, 10}, {1, 3, 8, 8},
        {1, 2, 6, 6},  {1, 1, 6, 6},    {1, 0, 7, 7},  {1, -3, 7, 7},    {1, -4, 10, 10}, {2, 3, 8, 6},    {2, 7, 8, 6},
        {2, 2, 6, 6},  {2, 1, 6, 6},    {2, 0, 7, 7},  {2, -3, 7, 7},    {2, -4, 10, 10}, {3, 2, 6, 6},    {6, 1, 7, 7},
        {4, -3, 7, 7}, {5, -4, 10, 10}, {-1, 2, 6, 6}, {-1, -5, 10, 10}, {7, 5, 7, 7},    {9, -6, 7, 7},
    };
    expectPlans(planForHammer, cases, std::size(cases), "hammer");
}

TEST(EndPlans, PlansOfBothSidesInOrder) {
    // The own plan draws its bit first: hand out 1, then 0.
    int next = 0;
    const int sequence[2] = {1, 0};
    const PlanBitSource bits = [&] { return sequence[next++]; };
    // Colour 0 (first) at E = 2, D = 0: random 1 or 4; the hammer side's row
    // at E = 2, D = 0 is fixed at 7.
    EndPlans p = chooseEndPlans(0, 2, 0, bits);
    EXPECT_EQ(p.own, 1);
    EXPECT_EQ(p.opponent, 7);
    // The program holds the hammer at E = 2, D = 3: random 8 or 6 first, then
    // the first side's row at E = 2, D = 3 (2, fixed).
    next = 0;
    p = chooseEndPlans(1, 2, 3, bits);
    EXPECT_EQ(p.own, 8);
    EXPECT_EQ(p.opponent, 2);
    EXPECT_EQ(next, 1);
}

TEST(EndPlans, RandomDeviceBitTakesBothValues) {
    int seen[2] = {0, 0};
    for (int i = 0; i < 200; ++i) {
        const int bit = randomDevicePlanBit();
        ASSERT_TRUE(bit == 0 || bit == 1);
        ++seen[bit];
    }
    // Each value is missed with probability 2^-200.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace Pebblon
