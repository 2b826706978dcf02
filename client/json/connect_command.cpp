/*
 * Plays one game from the command line: it parses the arguments, sets up the process, reserves the
 * search tables, connects and hands the open socket to the JSON session, whose status becomes the
 * result. The inner function returns a status for the failures it tests for. The outer one turns
 * any exception that escapes it into a line on the error stream and a failure status.
 */
#include "client/json/connect_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "client/game_limit.h"
#include "client/json/json_session.h"
#include "client/json/line_socket.h"
#include "client/player_context.h"
#include "client/process_setup.h"
#include "client/startup.h"
#include "search/player_budget.h"

namespace Pebblon {

namespace {

int playConnectCommand(int argc, const char* const argv[], uint32_t clockSeconds) {
    CLI::App app{"Plays one game against a JSON game server (protocol 1.x, fcv1 physics).", "pebblon connect"};
    std::string host, port;
    SessionOptions options;
    std::string model;
    app.add_option("HOST", host, "the server's name or address")->required();
    app.add_option("PORT", port, "the team's port on the server")->required();
    app.add_option("--name", options.name, "the name sent to the server")->capture_default_str();
    app.add_option("--model", model,
                   "the model of stone motion: fcv1 (the server's, the default) or classic (the old servers' "
                   "ice, for comparisons)")
        ->check(CLI::IsMember({"classic", "fcv1"}));
    // The default is also the top of the accepted range, so the option can only shorten thinking,
    // never extend it.
    uint64_t maxMoveMs = Brumo::MOVE_BUDGET_CEILING_MS;
    app.add_option("--max-move-ms", maxMoveMs, "no move thinks longer than this, whatever the clock (ms)")
        ->capture_default_str()
        ->check(CLI::Range(uint64_t{1}, Brumo::MOVE_BUDGET_CEILING_MS));
    try {
        // A request for help arrives as a ParseError too: app.exit prints the text and returns 0
        // for it, but a non-zero status for a real mistake.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return app.exit(e); }
    // Without --model neither comparison matches and forcedModel stays unset, which leaves
    // readGameSetup to fall back on fcv1.
    if (model == "classic") options.forcedModel = MotionModel::Classic;
    if (model == "fcv1") options.forcedModel = MotionModel::Fcv1;

    prepareProcess();
    // The tables before the connection: the server times the answer to its
    // greeting.
    std::unique_ptr<PlayerContext> context = PlayerContext::create(DEFAULT_GAME_LIMIT, clockSeconds);
    if (!context) {
        std::cerr << "cannot reserve the transposition tables\n";
        return EXIT_FAILURE;
    }
    context->player().settings().budgetCeilingMs = maxMoveMs;
    LineSocket server = LineSocket::connectTo(host, port);
    if (!server.isOpen()) {
        std::cerr << "pebblon: " << server.error() << '\n';
        return EXIT_FAILURE;
    }
    // The session holds only references to the socket and the engine, so both must stay alive here
    // until it returns.
    return playJsonSession(server, context->engine(), options, std::cerr);
}

}  // namespace

int runConnectCommand(int argc, const char* const argv[], uint32_t clockSeconds) {
    // The session catches what happens in the game; this catches the set-up
    // (the tables, the connection) running out of memory or anything else.
    try {
        return playConnectCommand(argc, argv, clockSeconds);
    } catch (const std::exception& e) { std::cerr << "pebblon: " << e.what() << '\n'; } catch (...) {
        std::cerr << "pebblon: an unknown failure\n";
    }
    return EXIT_FAILURE;
}

}  // namespace Pebblon
