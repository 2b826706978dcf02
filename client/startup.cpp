/*
 * Runs start-up in a fixed order and reports a missing context through a failure text.
 */
#include "client/startup.h"

#include <ctime>

#include "client/game_limit.h"
#include "client/process_setup.h"

namespace Pebblon {

uint32_t clockSeedNow() { return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))); }

StartUp startUp(int argc, const char* const argv[], uint32_t clockSeconds) {
    // Goes first so that the floating-point mode is set before PlayerContext::create computes its
    // tables.
    prepareProcess();
    const int gameLimit = scanGameLimit(argc, argv);
    StartUp result;
    result.context = PlayerContext::create(gameLimit, clockSeconds);
    if (!result.context) result.failure = "cannot reserve the transposition tables";
    return result;
}

}  // namespace Pebblon
