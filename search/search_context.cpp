#include "search/search_context.h"

namespace Pebblon::Brumo {

std::unique_ptr<SearchContext> SearchContext::create(const EvalTables& eval) {
    std::unique_ptr<SearchTables> tables = SearchTables::reserve();
    if (!tables) return nullptr;
    return std::make_unique<SearchContext>(std::move(tables), eval);
}

}  // namespace Pebblon::Brumo
