#include "client/game_limit.h"

#include <cstdlib>
#include <cstring>

namespace Pebblon {

int scanGameLimit(int argc, const char* const argv[], int defaultLimit) {
    int limit = defaultLimit;
    // Starts at 1: a program path such as "build-g/pebblon" is not an option.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strstr(argv[i], "-g") != nullptr) limit = std::atoi(argv[i + 1]);
    return limit;
}

}  // namespace Pebblon
