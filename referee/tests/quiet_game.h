// Games without noise for the game tests: shots land where they are aimed.
#pragma once

#include "referee/game/game.h"

namespace Pebblon::Referee {

inline const Shot TEE_DRAW{-0.99, -29.56, 0};
inline const Shot THROW_AWAY{0.0, -33.0, 0};  // through the back of the house

inline GameSettings quietSettings(int ends, int extraEnds) {
    GameSettings s;
    s.ends = ends;
    s.extraEndsCap = extraEnds;
    s.noise = {0.0, 0.0};
    return s;
}

}  // namespace Pebblon::Referee
