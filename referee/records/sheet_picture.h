// An SVG picture of the house end of the sheet with the stones of an end.
#pragma once

#include <array>
#include <string>

#include "referee/game/game.h"

namespace Pebblon::Referee {

// Stones are coloured by game side and numbered by delivery within the end.
std::string endPicture(const EndRecord& end, const std::array<std::string, 2>& names, int gameNumber);

}  // namespace Pebblon::Referee
