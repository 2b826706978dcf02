// What the player writes to the servers, one JSON object a line (without
// the line end).
#pragma once

#include <string>

#include "physics/sheet.h"

namespace Pebblon {

// {"cmd":"dc_ok","name":NAME}
std::string dcOkMessage(const std::string& name);

// {"cmd":"ready_ok","player_order":[0,1,2,3]}: the throwers in the order
// the server lists them.
std::string readyOkMessage();

// The shot the model chose (its frame and units) as the servers' move:
// {"cmd":"move","move":{"type":"shot","velocity":{"x":X,"y":Y},"rotation":"cw"|"ccw"}}.
std::string moveMessage(const fMoveXY<double>& modelShot);

}  // namespace Pebblon
