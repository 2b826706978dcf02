// Everything the player does between process start and the command loop.
#pragma once

#include <cstdint>
#include <memory>

#include "client/player_context.h"

namespace Pebblon {

// The low 32 bits of the calendar time in seconds: the generators' seed.
uint32_t clockSeedNow();

// What start-up hands to main: the player's context, or why there is none.
struct StartUp {
    std::unique_ptr<PlayerContext> context;
    const char* failure = nullptr;  // for main to report when context is null
};

// The whole start-up of main: process settings, the "-g" game limit and the
// player's context with a cleared match record and
// the workers' random sources seeded from `clockSeconds`.
StartUp startUp(int argc, const char* const argv[], uint32_t clockSeconds);

}  // namespace Pebblon
