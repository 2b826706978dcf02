/*
 * Builds the player's objects in dependency order: the evaluation and classic tables, then the
 * search context made from both, and last the move decision and engine constructed on that
 * context.
 */
#include "client/player_context.h"

#include <iostream>
#include <utility>

namespace Pebblon {

std::unique_ptr<PlayerContext> PlayerContext::create(int gameLimit, uint32_t clockSeconds) {
    auto eval = std::make_unique<EvalTables>();
    buildEvaluationTables(*eval);
    std::unique_ptr<FastSimulator::ClassicTables> classic = FastSimulator::buildClassicTables();
    std::unique_ptr<Brumo::SearchContext> search = Brumo::SearchContext::create(*eval, *classic);
    // The tables built so far are released by their unique_ptrs on this return.
    if (!search) return nullptr;
    seedThreadTools(search->thread_tools, clockSeconds);
    return std::unique_ptr<PlayerContext>(
        new PlayerContext(std::move(eval), std::move(classic), std::move(search), gameLimit));
}

// Members initialise in declaration order, so search_ is already filled when player_ and engine_
// dereference it.
PlayerContext::PlayerContext(std::unique_ptr<EvalTables> eval, std::unique_ptr<FastSimulator::ClassicTables> classic,
                             std::unique_ptr<Brumo::SearchContext> search, int gameLimit)
    : eval_(std::move(eval)),
      classic_(std::move(classic)),
      search_(std::move(search)),
      player_(*search_),
      engine_(*search_, player_, std::cerr),
      gameLimit_(gameLimit) {}

}  // namespace Pebblon
