#include "search/search_engine.h"

#include "eval/eval_tables.h"
#include "search/decision_log.h"
#include "search/transposition.h"

namespace Pebblon::Brumo {

void SearchEngine::prepare(const EngineGame& game) {
    // No worker runs between games: the context may change here.
    decision_.finishSearch();
    // The fcv1 ice is built here, the first time: no server times the set-up.
    search_.playGame(game.profile, game.fcv1Noise);
}

// A reply may leave late workers still finishing a playout in the tables:
// they are joined before the tables are touched.
void SearchEngine::newGame() {
    decision_.finishSearch();
    search_.tables.clearMoveTable();
    search_.tables.resetBoardTable();
}

MoveXY SearchEngine::decide(const DecisionInput& in) {
    MoveXY chosen{};
    decision_.decide(in, &chosen);  // every turn is answered, whatever the status
    writeDecisionLog(log_, decision_.lastReport());
    return chosen;
}

// Nothing learnt in one decision may survive into the next; only the tables
// the search used are cleared.
void SearchEngine::afterMove() {
    decision_.finishSearch();
    if (search_.tables.moveTableUsed() != 0) search_.tables.clearMoveTable();
    if (search_.tables.boardTableUsed() > RESERVED_BOARD_ENTRIES) search_.tables.resetBoardTable();
}

std::optional<double> SearchEngine::searchedValue(const DecisionInput& in, uint64_t budgetMs) {
    SearchSettings& settings = decision_.settings();
    const SearchSettings match = settings;
    settings.fixedBudgetMs = budgetMs;
    settings.searchEveryPosition = true;
    MoveXY unused{};
    decision_.decide(in, &unused);
    settings = match;
    const std::optional<DecisionReport::Search> searched = decision_.lastReport().searched;
    const ThinkBoard& b = decision_.board();
    const EndRewardScale scale = endRewardScale(search_.eval, b.shotsLeft, b.endsLeft, b.scoreDiff, b.ownColour);
    afterMove();
    if (!searched) return std::nullopt;
    return unscaledReward(scale, b.mover(), searched->value);
}

}  // namespace Pebblon::Brumo
