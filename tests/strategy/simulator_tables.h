// Shared start-up for the tests that convert shots: the simulator tables are
// built once per test process.
#pragma once

#include <gtest/gtest.h>

#include "tests/physics/classic_ice.h"
#include "physics/classic/sim_tables.h"

namespace Pebblon {

class WithSimulatorTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { classicTables(); }
};

}  // namespace Pebblon
