// The classic ice for tests: its tables built once per test process, on the
// first call, and kept until the process ends.
#pragma once

#include <memory>

#include "physics/ice_model.h"
#include "physics/sim_tables.h"

namespace Pebblon {

inline const FastSimulator::ClassicTables& classicTables() {
    static const std::unique_ptr<FastSimulator::ClassicTables> tables = FastSimulator::buildClassicTables();
    return *tables;
}

inline IceModel classicIce() { return {&classicTables(), nullptr}; }

}  // namespace Pebblon
