// The search as an engine: the game's profile goes into the search's
// context, each turn is one move decision (logged to standard error), and
// the transposition tables are cleared between decisions, so that no search
// knowledge survives from one shot to the next.
#pragma once

#include <ostream>

#include "search/engine.h"
#include "search/player.h"
#include "search/search_context.h"

namespace Pebblon::Brumo {

class SearchEngine final : public Engine {
public:
    // `log` receives each decision's lines; all three must outlive this.
    SearchEngine(SearchContext& search, MoveDecision& decision, std::ostream& log)
        : search_(search), decision_(decision), log_(log) {}

    void prepare(const EngineGame& game) override;
    void newGame() override;
    MoveXY decide(const DecisionInput& in) override;
    void afterMove() override;
    std::optional<double> searchedValue(const DecisionInput& in, uint64_t budgetMs) override;

private:
    SearchContext& search_;
    MoveDecision& decision_;
    std::ostream& log_;
};

}  // namespace Pebblon::Brumo
