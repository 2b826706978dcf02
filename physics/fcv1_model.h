// The model of the newer servers' game (`fcv1`) that a board plays on: the
// path tables of its ice and the execution noise the server applies. One
// object, built once at start-up by whoever owns the game's context, then
// read by every search thread; nothing here is process-wide.
#pragma once

#include "physics/fcv1_noise.h"
#include "physics/fcv1_tables.h"

namespace Pebblon {

struct Fcv1Model {
    Fcv1Tables tables;
    // Set from the server's settings before the search starts; read-only afterwards.
    Fcv1NoiseSettings noise;
};

}  // namespace Pebblon
