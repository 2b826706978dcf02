// The classic ice for tests: its tables built once per test process, on the
// first call, and kept until the process ends.
#pragma once

#include <memory>

#include "physics/classic/classic_ice.h"
#include "physics/classic/sim_tables.h"

namespace Pebblon {

inline const FastSimulator::ClassicTables& classicTables() {
    static const std::unique_ptr<FastSimulator::ClassicTables> tables = FastSimulator::buildClassicTables();
    return *tables;
}

inline const ClassicIce& classicIce() {
    static const ClassicIce ice(classicTables());
    return ice;
}

}  // namespace Pebblon
