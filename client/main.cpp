// The player process. With no subcommand: start-up, the conversation with an
// old-protocol server on standard input, and the match summary once it has
// ended. `pebblon connect ...` plays a game against a JSON server instead,
// `pebblon join ...` a match on an HTTP server.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "client/json/connect_command.h"
#include "client/http/join_command.h"
#include "client/startup.h"
#include "client/text/command_loop.h"
#include "client/text/match_summary.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "connect") == 0)
        return Pebblon::runConnectCommand(argc - 1, argv + 1, Pebblon::clockSeedNow());
    if (argc >= 2 && std::strcmp(argv[1], "join") == 0)
        return Pebblon::Http::runJoinCommand(argc - 1, argv + 1, Pebblon::clockSeedNow());
    Pebblon::StartUp started = Pebblon::startUp(argc, argv, Pebblon::clockSeedNow());
    if (!started.context) {
        std::cerr << started.failure << '\n';
        return EXIT_FAILURE;
    }
    Pebblon::PlayerContext& context = *started.context;
    // Every way the loop ends is a normal exit.
    Pebblon::recvCommand(STDIN_FILENO, STDOUT_FILENO, context.engine(), context.field(), context.gameLimit());
    Pebblon::writeMatchSummary(std::cerr, context.field());
    return 0;
}
