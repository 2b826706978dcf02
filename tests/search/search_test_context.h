// The search context of a test process: evaluation tables built once and
// the transposition tables reserved once, shared by every test of the binary.
#pragma once

#include <cstdlib>
#include <memory>

#include "eval/eval_tables.h"
#include "search/search_context.h"
#include "tests/physics/classic_ice.h"

namespace Pebblon::Brumo {

inline SearchContext& testSearch() {
    static const EvalTables eval = [] {
        EvalTables t{};
        buildEvaluationTables(t);
        return t;
    }();
    static const std::unique_ptr<SearchContext> context = SearchContext::create(eval, classicTables());
    if (!context) std::abort();  // no test can run without the tables
    return *context;
}

inline SearchTables& testTables() { return testSearch().tables; }

// Worker 0's view of the test context.
inline Worker testWorker() { return Worker{testSearch().thread_tools[0], testSearch()}; }

}  // namespace Pebblon::Brumo
