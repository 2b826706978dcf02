/*
 * Runs one match from the command line: options are bound to local variables, parsed by CLI11, and
 * turned into the JoinOptions, password and transport that playHttpMatch gets along with the
 * engine. The checks come before the costly steps, so a bad option, URL or password ends the
 * command before the transposition tables are reserved. A check that fails after parsing writes
 * its reason to standard error and returns EXIT_FAILURE; once the match is played, the status is
 * the one playHttpMatch returns.
 */
#include "client/http/join_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "client/game_limit.h"
#include "client/http/curl_transport.h"
#include "client/http/http_session.h"
#include "client/http/match_rules.h"
#include "client/player_context.h"
#include "client/process_setup.h"

namespace Pebblon::Http {

namespace {

constexpr char PASSWORD_VARIABLE[] = "PEBBLON_PASSWORD";

// The cast drops any fraction of a millisecond: 0.0015 s becomes 1 ms.
std::chrono::milliseconds millisecondsOf(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
}

// The password from the file (its first line) or else the environment;
// empty with `why` set when neither gives one.
std::optional<std::string> readPassword(const std::string& file, std::string& why) {
    // A file that was named is the only source tried: if it cannot be opened or holds no line at
    // all, that is an error, and the environment is not asked instead.
    if (!file.empty()) {
        std::ifstream in(file);
        std::string line;
        if (!in || !std::getline(in, line)) {
            why = "cannot read a password from " + file;
            return std::nullopt;
        }
        // getline removes only the newline, so a file with CRLF line ends would otherwise leave a
        // carriage return at the end of the password.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    if (const char* value = std::getenv(PASSWORD_VARIABLE)) return std::string(value);
    why = std::string("no password: set ") + PASSWORD_VARIABLE + " or give --password-file";
    return std::nullopt;
}

}  // namespace

int runJoinCommand(int argc, const char* const argv[], uint32_t clockSeconds) {
    CLI::App app{
        "Plays one match on an HTTP game server (event stream, fcv1 physics). The password comes from "
        "the environment variable PEBBLON_PASSWORD or from --password-file, never from the command line.",
        "pebblon join"};
    std::string url, user, passwordFile, team = "team0";
    JoinOptions options;
    app.add_option("URL", url, "the server, as http://HOST:PORT or https://HOST:PORT")->required();
    app.add_option("--match", options.matchId, "the match id")->required();
    app.add_option("--user", user, "the account this side plays with")->required();
    app.add_option("--team", team, "the slot asked for (the server may give the other)")
        ->check(CLI::IsMember({"team0", "team1"}))
        ->capture_default_str();
    app.add_option("--password-file", passwordFile, "a file whose first line is the password");
    app.add_option("--name", options.teamName, "the team name sent to the server")->capture_default_str();
    std::string rule;
    app.add_option("--rule", rule,
                   "the match's rule, for servers that name it by number only: fgz_rule (five_rock_rule) or "
                   "no_tick_rule; mixed doubles' modified_fgz_rule (modified_fgz) is taken from its game mode")
        ->check(CLI::IsMember({"fgz_rule", "five_rock_rule", "no_tick_rule", "modified_fgz_rule", "modified_fgz"}));
    // Limits in seconds, so that a test may give a fraction of one; at most
    // a week each, so that they stay whole numbers of milliseconds.
    constexpr double MOST_LIMIT_S = 7 * 24 * 3600.0;
    // The lower bound is one millisecond, so that millisecondsOf cannot cut an accepted limit down
    // to 0.
    const auto seconds = CLI::Range(0.001, MOST_LIMIT_S);
    // The defaults are turned into seconds because the options are read in seconds. They must be
    // set before add_option, since capture_default_str takes the variable's value at that moment
    // for the help text.
    double firstStateWaitS = std::chrono::duration<double>(DEFAULT_FIRST_STATE_WAIT).count();
    double turnGraceS = std::chrono::duration<double>(DEFAULT_TURN_GRACE).count();
    double requestTimeoutS = POST_TIMEOUT_S;
    app.add_option("--first-state-wait", firstStateWaitS,
                   "seconds to wait for the first game state after joining; the server sends only pings until the "
                   "opponent has joined too")
        ->check(seconds)
        ->capture_default_str();
    app.add_option("--turn-grace", turnGraceS,
                   "seconds to wait for the next state beyond the opponent's clock when it is on turn, or after our "
                   "shot or an end's last stone; the server keeps no timer, so a side that never shoots would stall "
                   "the game")
        ->check(seconds)
        ->capture_default_str();
    app.add_option("--request-timeout", requestTimeoutS,
                   "seconds a request (the match's description, the team configuration, a shot) may take to be "
                   "answered whole")
        ->check(seconds)
        ->capture_default_str();
    try {
        // CLI11 takes argv[0], here "join", as the program's name and reads options from argv[1]
        // on. A request for help arrives as a ParseError too; app.exit prints the text that fits
        // and gives the status.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return app.exit(e); }
    // IsMember has let through only team0 and team1, so whatever is not team1 is team0.
    options.preferredTeam = team == "team1" ? 1 : 0;
    options.firstStateWait = millisecondsOf(firstStateWaitS);
    options.turnGrace = millisecondsOf(turnGraceS);
    // The names --rule accepts must all be known to ruleNamed: one added to the option alone would
    // give an empty statedRule, as if --rule had not been given.
    if (!rule.empty()) options.statedRule = ruleNamed(rule);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        std::cerr << "pebblon: the server's URL must start with http:// or https://\n";
        return EXIT_FAILURE;
    }
    std::string why;
    const std::optional<std::string> password = readPassword(passwordFile, why);
    if (!password) {
        std::cerr << "pebblon: " << why << '\n';
        return EXIT_FAILURE;
    }

    prepareProcess();
    std::unique_ptr<PlayerContext> context = PlayerContext::create(DEFAULT_GAME_LIMIT, clockSeconds);
    if (!context) {
        std::cerr << "cannot reserve the transposition tables\n";
        return EXIT_FAILURE;
    }
    CurlTransport server(url, user, *password, millisecondsOf(requestTimeoutS));
    try {
        return playHttpMatch(server, context->engine(), options, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "pebblon: " << e.what() << '\n';
        return EXIT_FAILURE;
    }
}

}  // namespace Pebblon::Http
