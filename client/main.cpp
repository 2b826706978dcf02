// The player process: start-up, then the conversation with the game server.
// The match summary is written when myField's life ends after main returns.
#include "client/command_loop.h"
#include "client/startup.h"

int main(int argc, char** argv) {
    Pebblon::startUp(argc, argv, Pebblon::clockSeedNow());
    Pebblon::recvCommand();  // every way the loop ends is a normal exit
    return 0;
}
