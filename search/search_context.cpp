#include "search/search_context.h"

namespace Pebblon::Brumo {

std::unique_ptr<SearchContext> SearchContext::create(const EvalTables& eval,
                                                     const FastSimulator::ClassicTables& classic) {
    std::unique_ptr<SearchTables> tables = SearchTables::reserve();
    if (!tables) return nullptr;
    return std::make_unique<SearchContext>(std::move(tables), eval, classic);
}

}  // namespace Pebblon::Brumo
