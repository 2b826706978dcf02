// The old protocol's match record as a decision input: the header as
// SETSTATE and GO left it, the stones of POSITION in the model's frame.
#pragma once

#include "client/text/client_field.h"
#include "search/decision_input.h"

namespace Pebblon {

// The old servers' POSITION (their frame, slot k the k-th pair) as the
// decision's stones; every slot is present and the board keeps those in play.
Brumo::DecisionStones stonesFromServerPositions(const float stone[RECEIVED_STONES][2]);

Brumo::DecisionInput readDecisionInput(const ClientField& field);

}  // namespace Pebblon
