// The player process: start-up, the conversation with the game server, and
// the match summary once the conversation has ended.
#include <iostream>

#include "client/client_field.h"
#include "client/command_loop.h"
#include "client/match_summary.h"
#include "client/startup.h"

int main(int argc, char** argv) {
    Pebblon::startUp(argc, argv, Pebblon::clockSeedNow());
    Pebblon::recvCommand();  // every way the loop ends is a normal exit
    Pebblon::writeMatchSummary(std::cerr, Pebblon::myField);
    return 0;
}
