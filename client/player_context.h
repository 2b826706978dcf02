// Everything the player owns for the length of the process: the evaluation
// tables, the classic ice's tables, the search's context (transposition
// tables, end rewards, the workers' random sources and shot states), the
// move decision with its remembered end plans, the engine every front end
// drives, the old protocol's match record and the game limit.
// Made in main, passed down, destroyed at exit.
#pragma once

#include <cstdint>
#include <memory>

#include "client/text/client_field.h"
#include "client/game_limit.h"
#include "eval/eval_tables.h"
#include "physics/classic/sim_tables.h"
#include "search/player.h"
#include "search/search_engine.h"
#include "search/search_context.h"

namespace Pebblon {

class PlayerContext {
public:
    // Builds the evaluation and the classic ice's tables, reserves the
    // search's tables and seeds the workers' random sources from
    // `clockSeconds`; null when the transposition tables cannot be reserved.
    static std::unique_ptr<PlayerContext> create(int gameLimit, uint32_t clockSeconds);

    PlayerContext(const PlayerContext&) = delete;
    PlayerContext& operator=(const PlayerContext&) = delete;

    const EvalTables& eval() const { return *eval_; }
    const FastSimulator::ClassicTables& classicTables() const { return *classic_; }
    Brumo::SearchContext& search() { return *search_; }
    Brumo::MoveDecision& player() { return player_; }
    Engine& engine() { return engine_; }
    ClientField& field() { return field_; }
    int gameLimit() const { return gameLimit_; }

private:
    PlayerContext(std::unique_ptr<EvalTables> eval, std::unique_ptr<FastSimulator::ClassicTables> classic,
                  std::unique_ptr<Brumo::SearchContext> search, int gameLimit);

    std::unique_ptr<EvalTables> eval_;
    std::unique_ptr<FastSimulator::ClassicTables> classic_;
    std::unique_ptr<Brumo::SearchContext> search_;
    // After the search's context, so its late workers are joined before the
    // tables they use go.
    Brumo::MoveDecision player_;
    Brumo::SearchEngine engine_;
    ClientField field_{};
    int gameLimit_;
};

}  // namespace Pebblon
