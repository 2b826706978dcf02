// The three-line record of wins, losses and draws printed when the player ends.
#pragma once

#include <ostream>

#include "client/text/client_field.h"

namespace Pebblon {

// Line 1: games begun throwing first; line 2: games begun with the hammer;
// line 3: both. "dw"/"dl": draws with/without the hammer at "GAMEOVER".
void writeMatchSummary(std::ostream& out, const ClientField& field);

}  // namespace Pebblon
