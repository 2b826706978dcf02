// A shot on a board that plays the fcv1 model (ThinkBoard::ice): the
// thrown stone's free path from the tables up to its first contact, then the
// contacts, then the write-back, with the results the classic makeMoveExact
// reports (MOVE_UNCHANGED, MOVE_RESTED, MOVE_COLLIDED).
#pragma once

#include "physics/fcv1/fcv1_events.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/fcv1/fcv1_path.h"
#include "physics/shot_state.h"
#include "physics/board/think_board.h"

namespace Pebblon {

// The shot exactly as given (model units, no noise), not counted as thrown.
// Contacts go event by event up to `eventBudget` iterations, then to plain
// stepping from where the events left the stones (0: stepping from the
// first contact on, the reference the events are measured against). A
// hand-over to plain stepping is counted in `diagnostics`.
int fcv1MakeMoveExact(Brumo::ThinkBoard& board, const Fcv1Model& model, const fMoveXY<double>& shot,
                      FastSimulator::ShotDiagnostics& diagnostics, int eventBudget = FCV1_EVENT_BUDGET);

// The same shot by plain stepping of the servers' physics from the release
// on, with the sheet's lines of `limits`: the reference the model is
// measured against (tests, benchmarks). MOVE_UNCHANGED when a protected
// stone left play or a centre-line stone was moved off the line, else MOVE_COLLIDED (the
// board rebuilt, contact or not).
int fcv1MakeMoveStepped(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                        const RemovalLimits& limits = JSON_SERVER_REMOVAL);

// The thrown stone of a shot at the release point, in m/s and the servers' spin.
Fcv1Moving fcv1ThrownStone(const fMoveXY<double>& shot);

}  // namespace Pebblon
