// What every front end drives: one engine, whatever the server's wire format.
// A front end (the old protocol's command loop, the JSON session, ...) reads
// its server, converts what it read into a game to prepare and a decision
// input, and sends back the shot the engine chose in its own format. The
// search implements it once (search/search_engine.h); tests and fuzzers
// drive the front ends with engines of their own.
#pragma once

#include <cstdint>
#include <optional>

#include "physics/fcv1/fcv1_noise.h"
#include "physics/game_profile.h"
#include "search/decision_input.h"
#include "search/move_xy.h"

namespace Pebblon {

// The game about to be played, as the server described it.
struct EngineGame {
    GameProfile profile;
    // The execution noise the search assumes for each shot on the fcv1 ice;
    // the classic ice has its own, fixed.
    Fcv1NoiseSettings fcv1Noise{};
};

class Engine {
public:
    virtual ~Engine() = default;
    // Before the first decision of a game on this profile. Slow set-up
    // belongs here: no server times it.
    virtual void prepare(const EngineGame& game) = 0;
    // Nothing searched so far may survive: at a new game, and wherever the
    // protocol starts afresh (the old one also at ISREADY and at every
    // SCORE).
    virtual void newGame() = 0;
    // The shot for our turn, as a cell of the search's shot space.
    virtual MoveXY decide(const Brumo::DecisionInput& in) = 0;
    // After the reply has been written: whatever the decision left may go.
    virtual void afterMove() = 0;
    // What a search of `budgetMs` finds the position worth to the side about
    // to throw, on the raw end-reward scale (eval/eval_tables.h: 256 x the
    // winning chance less one half, or 256 x points early in the game), so
    // that positions under different rewards compare; nothing when the
    // position was answered without a search. For choices made before an
    // end (a mixed-doubles set-up); it leaves nothing behind.
    virtual std::optional<double> searchedValue(const Brumo::DecisionInput& in, uint64_t budgetMs) = 0;
};

}  // namespace Pebblon
