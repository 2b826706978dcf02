// The player process: start-up, the conversation with the game server, and
// the match summary once the conversation has ended.
#include <cstdlib>
#include <iostream>

#include "client/engine_hooks.h"
#include "client/match_summary.h"
#include "client/startup.h"

int main(int argc, char** argv) {
    Pebblon::StartUp started = Pebblon::startUp(argc, argv, Pebblon::clockSeedNow());
    if (!started.context) {
        std::cerr << started.failure << '\n';
        return EXIT_FAILURE;
    }
    Pebblon::recvCommand(*started.context);  // every way the loop ends is a normal exit
    Pebblon::writeMatchSummary(std::cerr, started.context->field());
    return 0;
}
