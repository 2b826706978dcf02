/*
 * Turns the program's arguments into one filled CommandLine, or into an exit status with a
 * message. CLI11 writes most values straight into the settings; names that stand for enums, and
 * values that depend on other options, go through locals and are settled after parsing. For a
 * match that second stage has a fixed order: protocol and game first, then the defaults that
 * follow from them, then the checks across options, and the start positions last. The helpers ask
 * CLI11 whether an option was typed, not what its value is, so a default typed by hand still
 * counts as the user's choice.
 */
#include "referee/cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "referee/physics/server_physics.h"
#include "referee/rules/mixed_doubles.h"
#include "referee/rules/start_position.h"
#include "referee/records/version.h"

namespace Pebblon::Referee {
namespace {

// Players keep sixteen ends of scores; a game must not run past them.
constexpr int MAX_ENDS_IN_GAME = 16;
// 2^40 ms is almost 35 years. It bounds the time options far below the range of int64_t, which
// leaves room for adding times and scaling them by small factors.
constexpr int64_t LONGEST_MS = int64_t{1} << 40;
// The newer servers' sample configuration.
constexpr int64_t SERVER_THINKING_TIME_MS = 219000;
constexpr int64_t SERVER_EXTRA_END_THINKING_TIME_MS = 21900;
// Ends count from 0 here, so this is the 256th end of a game.
constexpr int SERVER_LAST_END = 255;        // still tied after it: a draw
constexpr int64_t SERVER_SAMPLE_ENDS = 10;  // the ends the sample clock is for
// Their mixed doubles: the same sample clock, for eight ends.
constexpr int MIXED_DOUBLES_SAMPLE_ENDS = 8;

// Footer of the main help and of summarize, check and replay; simulate has its own. The statuses
// are typed by hand, so a change to what main returns needs a change here too.
const char* const EXIT_STATUSES =
    "PLAYER is builtin:greedy, builtin:draw, builtin:mc, or a shell command that speaks the protocol.\n"
    "Records: OUT/games.jsonl; an existing one is kept unless --resume or --overwrite.\n"
    "\n"
    "Exit status:\n"
    "  0  the match was played (or an SPRT decided it); summarize read every line;\n"
    "     check passed every step\n"
    "  1  a player could not start, did not answer ISREADY before the first game, or\n"
    "     crashed or could not start in --max-crashes games in a row; summarize met\n"
    "     malformed lines; check failed a step; replay could not write its page\n"
    "  2  a bad command line; records that cannot be written, resumed or replayed;\n"
    "     OUT in use by another referee; a page that would replace records\n";

// Reads "I/N", for example "2/4" into index 2 and count 4. Each number must fill its side of the
// slash exactly, so "2/4x", "/4" and " 2/4" are refused. A refusal can still leave numbers behind:
// "5/4" stores both before the range test fails, so the outputs mean something only when this
// returns true.
bool parseShard(const std::string& text, int* index, int* count) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto first = std::from_chars(begin, begin + slash, *index);
    const auto second = std::from_chars(begin + slash + 1, end, *count);
    return first.ec == std::errc() && first.ptr == begin + slash && second.ec == std::errc() && second.ptr == end &&
           *count >= 1 && *index >= 1 && *index <= *count;
}

// No values means that no SPRT was asked for. Otherwise there are four, since addSprt accepts no
// other number. Bad bounds are reported only through `problem`, and settings are returned all the
// same, so the caller has to look at `problem` before using them. If both tests fail, the second
// message replaces the first.
std::optional<SprtSettings> sprtFrom(const std::vector<double>& values, std::string* problem) {
    if (values.empty()) return std::nullopt;
    SprtSettings s{values[0], values[1], values[2], values[3]};
    if (s.elo1 <= s.elo0) *problem = "--sprt: E1 must exceed E0";
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(s.alpha > 0 && s.alpha <= 0.5 && s.beta > 0 && s.beta <= 0.5))
        *problem = "--sprt: ALPHA and BETA must lie in (0, 0.5]";
    return s;
}

void addSprt(CLI::App& app, std::vector<double>& values) {
    app.add_option("--sprt", values, "stop once decided: E0 E1 ALPHA BETA, bounds in normalised Elo")
        ->expected(4)
        ->allow_extra_args(false);
}

// The newer servers' clock and extra ends, for what the command line leaves
// unsaid: 219 s a team for the regular ends, 21.9 s at each extra end, no
// lateness forgiven, extra ends until one is scored or end 255 is played.
void useServerDefaults(const CLI::App& app, GameSettings& game) {
    // count() tells how often the option was typed. get_option throws for a name that was never
    // added, so these strings have to match the ones in parseCommandLine.
    if (!app.get_option("--time-ms")->count()) game.thinkingTimeMs = SERVER_THINKING_TIME_MS;
    if (!app.get_option("--extra-end-time-ms")->count()) game.extraEndTimeMs = SERVER_EXTRA_END_THINKING_TIME_MS;
    if (!app.get_option("--margin-ms")->count()) game.timeMarginMs = 0;
    // Fills the game up to 256 ends in all: 10 regular ends leave 246 extra ones, 8 leave 248.
    // `game.ends` must therefore be final by now, including the mixed-doubles default.
    if (!app.get_option("--extra-ends")->count()) game.extraEndsCap = SERVER_LAST_END + 1 - game.ends;
}

// The newest servers' game, for what the command line leaves unsaid: their
// physics and their fgz_rule, or for mixed doubles their modified_fgz_rule
// and eight ends.
void useHttpServerDefaults(const CLI::App& app, std::string& physics, std::string& rules, GameSettings& game) {
    // Needs `mode` already set. It changes the names and not the enums, so it has to run before
    // the names are looked up.
    const bool mixed = game.profile.mode == GameMode::MixedDoubles;
    if (!app.get_option("--physics")->count()) physics = "fcv1";
    if (!app.get_option("--rules")->count()) rules = mixed ? "modified-fgz" : "fgz";
    if (mixed && !app.get_option("--ends")->count()) game.ends = MIXED_DOUBLES_SAMPLE_ENDS;
}

// Their clock: 219 s a team for ten ends (mixed doubles: for eight, as the
// servers' sample match has it), scaled to the ends played, and one pool of
// 21.9 s for all extra ends.
void useHttpClock(const CLI::App& app, GameSettings& game) {
    // The divisor is the number of ends that the full 219 s stands for in this kind of game.
    const int64_t sampleEnds =
        game.profile.mode == GameMode::MixedDoubles ? MIXED_DOUBLES_SAMPLE_ENDS : SERVER_SAMPLE_ENDS;
    // Replaces the unscaled clock that useServerDefaults has set, so it must run after it. Five
    // standard ends get 219000 * 5 / 10 = 109500 ms; eight mixed-doubles ends keep 219000.
    // Multiplying before dividing rounds only once.
    if (!app.get_option("--time-ms")->count()) game.thinkingTimeMs = SERVER_THINKING_TIME_MS * game.ends / sampleEnds;
}

// Checks that need more than one option; empty when all is well.
std::string crossChecks(MatchSettings& s, const std::string& shard, bool resume, bool overwrite, bool patternGiven,
                        bool hasStart) {
    // The checks run in order and the first failure is returned. This is more than a test: it also
    // stores the shard here and, near its end, the treatment of existing records and the number of
    // pairs. Those are settled only if the function returns an empty string.
    if (!shard.empty() && !parseShard(shard, &s.shardIndex, &s.shardCount))
        return "--shard wants I/N with 1 <= I <= N, got " + shard;
    // Only the text protocol has this limit; the server defaults give the others up to 256 ends.
    // Each option alone may reach 16, so the sum has to be tested here: 16 and 1 are refused, 10
    // and 6 pass.
    if (s.game.protocol == Protocol::Text && s.game.ends + s.game.extraEndsCap > MAX_ENDS_IN_GAME)
        return "--ends plus --extra-ends must not exceed " + std::to_string(MAX_ENDS_IN_GAME);
    if (s.specA.empty() || s.specB.empty()) return "both --player-a and --player-b are needed";
    const bool httpRules = httpServersRule(s.game.profile.rules);
    const bool mixed = s.game.profile.mode == GameMode::MixedDoubles;
    // Must come before the test of the rules. Without HTTP the rules keep the standard default,
    // and the user would be told about --rules when the protocol is what is wrong.
    if (mixed && s.game.protocol != Protocol::Http) return "--game mixed-doubles is played only with --protocol http";
    if (mixed && s.game.profile.rules != RuleSet::ModifiedFgz)
        return "--game mixed-doubles plays --rules modified-fgz (the servers' modified_fgz_rule)";
    if (!mixed && s.game.profile.rules == RuleSet::ModifiedFgz)
        return "--rules modified-fgz is mixed doubles' rule: use it with --game mixed-doubles";
    if (!mixed && patternGiven) return "--positioned-stones-pattern needs --game mixed-doubles";
    if (mixed && hasStart) return "--start positions are standard ends: not with --game mixed-doubles";
    if (s.game.protocol == Protocol::Http) {
        // Mixed doubles passes through here as well, with ModifiedFgz, so httpServersRule has to
        // accept that rule set too.
        if (!httpRules) return "--protocol http plays the HTTP servers' rules: --rules fgz or no-tick";
        if (s.game.profile.physics != PhysicsModel::Fcv1) return "--protocol http plays the fcv1 physics";
        if (s.timeMsA || s.timeMsB) return "--protocol http gives both teams one clock: no --time-ms-a or --time-ms-b";
    } else if (httpRules) {
        return "--rules fgz and no-tick are the HTTP servers' rules: use them with --protocol http";
    } else if (s.httpHooks.dropStreamsAfterShot >= 0) {
        return "--http-drop-streams-after needs --protocol http";
    } else if (s.httpHooks.port > 0) {
        return "--http-port needs --protocol http";
    }
    // rfind with position 0 is a test for the prefix. A misspelt built-in name is refused here,
    // since it would otherwise count as a shell command.
    for (const std::string* playerArg : {&s.specA, &s.specB})
        if (playerArg->rfind("builtin:", 0) == 0 && !isBuiltinSpec(*playerArg))
            return "unknown built-in player " + *playerArg;
    if (s.pictures && s.outDir.empty()) return "--pictures needs --out";
    if (resume && overwrite) return "--resume and --overwrite exclude each other";
    if ((resume || overwrite) && s.outDir.empty()) return "--resume and --overwrite need --out";
    // With neither flag, existing records are refused. Both flags at once were turned away above,
    // so the order of the two tests does not matter.
    s.existingRecords = resume      ? ExistingRecords::Resume
                        : overwrite ? ExistingRecords::Overwrite
                                    : ExistingRecords::Refuse;
    // An odd number of games needs one more pair: 7 games give (7 + 1) / 2 = 4 pairs. A larger
    // --pairs is kept, and the limit on games still stands beside it.
    if (s.games > 0) s.pairs = std::max(s.pairs, (s.games + 1) / 2);
    return {};
}

}  // namespace

// Declares every option, parses, then finishes the branch of the chosen subcommand. The options
// hold references into `line` and to locals of this function, so all of these must stay alive
// until app.parse is done. `out` gets help and version texts, `err` gets complaints.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine line;
    MatchSettings& s = line.match;
    CLI::App app("Plays matches between programs that speak the curling server protocol.", "pebblon-referee");
    app.set_version_flag("--version", std::string("pebblon-referee ") + REFEREE_VERSION);
    app.footer(EXIT_STATUSES);
    // At most one subcommand; with none, the options describe a match.
    app.require_subcommand(0, 1);

    app.add_option("--player-a", s.specA, "engine A: builtin:NAME or a shell command");
    app.add_option("--player-b", s.specB, "engine B: builtin:NAME or a shell command");
    app.add_option("--name-a", s.nameA, "A's name in progress lines and records");
    app.add_option("--name-b", s.nameB, "B's name in progress lines and records");
    // capture_default_str copies the value the bound variable holds at this moment into the help,
    // so a default has to be in place before its option is added.
    app.add_option("--pairs", s.pairs, "pairs of games, sides swapped within a pair")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--games", s.games, "stop after N games (sets --pairs to at least N/2 rounded up)")
        ->check(CLI::Range(1, 2000000));
    app.add_option("--ends", s.game.ends, "ends per game")
        ->check(CLI::Range(1, MAX_ENDS_IN_GAME))
        ->capture_default_str();
    app.add_option("--extra-ends", s.game.extraEndsCap, "extra ends on a tie before a draw")
        ->check(CLI::Range(0, MAX_ENDS_IN_GAME))
        ->capture_default_str();
    app.add_option("--time-ms", s.game.thinkingTimeMs, "thinking time per side and game, ms")
        ->check(CLI::Range(int64_t{1}, LONGEST_MS))
        ->capture_default_str();
    // Held in locals and copied into the settings only when typed, so that a team without its own
    // clock stays distinguishable from one that has it.
    int64_t timeA = 0, timeB = 0;
    auto* timeAOption = app.add_option("--time-ms-a", timeA, "A's own thinking time per game, ms (default --time-ms)")
                            ->check(CLI::Range(int64_t{1}, LONGEST_MS));
    auto* timeBOption = app.add_option("--time-ms-b", timeB, "B's own thinking time per game, ms (default --time-ms)")
                            ->check(CLI::Range(int64_t{1}, LONGEST_MS));
    std::string numEnds = "grow";
    app.add_option("--extra-end-numends", numEnds,
                   "number of ends SETSTATE gives in an extra end: the scheduled one (keep) or end + 1 (grow)")
        ->check(CLI::IsMember({"keep", "grow"}))
        ->capture_default_str();
    app.add_flag("--always-extra-ends", s.game.alwaysExtraEnds,
                 "play every extra end, tied or not; the total decides (tests)");
    app.add_option("--extra-end-time-ms", s.game.extraEndTimeMs,
                   "thinking time added to each side as each extra end begins, ms")
        ->check(CLI::Range(int64_t{0}, LONGEST_MS))
        ->capture_default_str();
    app.add_option("--margin-ms", s.game.timeMarginMs, "lateness forgiven past the clock, ms")
        ->check(CLI::Range(int64_t{0}, LONGEST_MS))
        ->capture_default_str();
    app.add_option("--ready-timeout-ms", s.game.readyTimeoutMs, "time to answer ISREADY, ms")
        ->check(CLI::Range(int64_t{1}, LONGEST_MS))
        ->capture_default_str();
    // Zero is a valid seed, so only the option's count can tell whether one was given.
    uint64_t seed = 0;
    auto* seedOption = app.add_option("--seed", seed,
                                      "reproduces noise and pairing (default: from the clock, or the resumed records')")
                           ->check(CLI::Range(uint64_t{0}, uint64_t{1} << 62));
    app.add_option("--noise-across", s.game.noise.acrossSigma, "sigma of the miss across the line, m")
        ->check(CLI::Range(0.0, 10.0))
        ->capture_default_str();
    app.add_option("--noise-along", s.game.noise.alongSigma, "sigma of the miss along the line, m")
        ->check(CLI::Range(0.0, 10.0))
        ->capture_default_str();
    // The pointer is kept because a typed limit is also handed to the physics, which is not known
    // until all options are read.
    auto* maxSpeedOption =
        app.add_option("--max-speed", s.game.maxShotSpeed,
                       "classic: faster shots are thrown away; fcv1: speeds are capped here (default 4), m/s")
            ->check(CLI::Range(0.0, 1000.0))
            ->capture_default_str();
    // Kept as names until parsing is over, because --protocol http replaces the physics and rules
    // that were not typed. The help shows these values as the defaults, which is why its texts
    // name the HTTP ones separately.
    std::string physics = "classic", rules = "four-rock", protocol = "text";
    app.add_option("--physics", physics,
                   "classic, or fcv1: the newer tournament servers' physics, lines and noise (http: fcv1, the "
                   "default there)")
        ->check(CLI::IsMember({"classic", "fcv1"}))
        ->capture_default_str();
    app.add_option("--rules", rules,
                   "four-rock or five-rock: the shots of an end the free guard zone protects; with --protocol "
                   "http, fgz (the default there, the servers' fgz_rule) or no-tick (no_tick_rule), and for "
                   "mixed doubles modified-fgz (modified_fgz_rule, its default)")
        ->check(CLI::IsMember({"four-rock", "five-rock", "fgz", "no-tick", "modified-fgz"}))
        ->capture_default_str();
    std::string gameMode = "standard";
    app.add_option("--game", gameMode,
                   "standard, or mixed-doubles (--protocol http only: the newest servers' second game, a setup "
                   "call and ten deliveries an end, --rules modified-fgz, 8 ends and 219 s by default)")
        ->check(CLI::IsMember({"standard", "mixed-doubles"}))
        ->capture_default_str();
    // The upper bound follows the constant, but the 5 in the help text is typed by hand; change
    // them together.
    auto* patternOption = app.add_option("--positioned-stones-pattern", s.game.profile.positionedStonesPattern,
                                         "mixed doubles: where the placed stones go, 0 (guard nearest the house) to 5")
                              ->check(CLI::Range(0, POSITIONED_STONES_PATTERNS - 1))
                              ->capture_default_str();
    app.add_option("--protocol", protocol,
                   "text (NUL-terminated lines on standard input and output), json (JSON lines over TCP; the "
                   "command gets HOST PORT appended) or http (the runner hosts the newest servers' HTTP API on "
                   "127.0.0.1; the command's {url} {match} {user} {password-file} {team} {rule} are filled in)")
        ->check(CLI::IsMember({"text", "json", "http"}))
        ->capture_default_str();
    app.add_option("--http-port", s.httpHooks.port,
                   "http: host every game on this port of 127.0.0.1 (refused if taken), so that "
                   "http://127.0.0.1:PORT/watch follows the whole match live; default: a free port a game, "
                   "whose address the runner prints")
        ->check(CLI::Range(1, 65535));
    app.add_option("--http-drop-streams-after", s.httpHooks.dropStreamsAfterShot,
                   "http, tests: after N shots of a game end every player's event stream once")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--noise-speed", s.game.serverNoise.speedSigma, "fcv1: sigma of the noise on the speed, m/s")
        ->check(CLI::Range(0.0, 10.0))
        ->capture_default_str();
    app.add_option("--noise-angle", s.game.serverNoise.angleSigma, "fcv1: sigma of the noise on the direction, rad")
        ->check(CLI::Range(0.0, 3.2))
        ->capture_default_str();
    app.add_flag("--trajectory", s.game.trajectory, "json: send every shot's trajectory in last_move");
    app.add_flag("--reveal-seeds", s.game.revealSeeds,
                 "json: tell the engines every thrower's seed in is_ready (hidden, null, by default)");
    app.add_option("--out", s.outDir, "write records (games.jsonl), player stderr and pictures here");
    bool resume = false, overwrite = false;
    app.add_flag("--resume", resume, "continue the match in OUT: same seed, the pairs already complete are kept");
    app.add_flag("--overwrite", overwrite, "replace the records in OUT");
    app.add_flag("--pictures", s.pictures, "an SVG picture of every end (needs --out)");
    app.add_option("--html", s.htmlFile, "a replay page of the games so far, rewritten after every game");
    bool noPaths = false;
    app.add_flag("--no-paths", noPaths, "leave the stones' paths out of the records (replays show positions only)");
    std::string startFile;
    app.add_option("--start", startFile, "start pair p from position p of FILE (cycling), see referee/positions/");
    std::string shard;
    app.add_option("--shard", shard, "play only pairs p with p mod N = I - 1 (I/N, 1 <= I <= N)");
    std::vector<double> sprt;
    addSprt(app, sprt);
    app.add_option("--report-every", s.reportEvery, "an interim summary every N games: score, Elo, LLR")
        ->check(CLI::Range(0, 1000000));
    // The setting is a chrono duration, while the option reads a plain number. The default is
    // taken out here and the result put back after parsing.
    int graceMs = static_cast<int>(s.player.shutdownGrace.count());
    app.add_option("--grace-ms", graceMs, "time a player gets to exit after its input closes, ms")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();
    app.add_option("--max-crashes", s.maxConsecutiveCrashes,
                   "stop when a player crashes or cannot start in N games in a row (0: never)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();

    CLI::App* summarize = app.add_subcommand("summarize", "rebuild a match's table from its records");
    summarize->add_option("files", line.summarize.files, "record files (- for standard input)")->required();
    std::vector<double> summarizeSprt;
    addSprt(*summarize, summarizeSprt);
    summarize->footer(EXIT_STATUSES);

    CLI::App* check = app.add_subcommand("check", "check that a program speaks the protocol, step by step");
    check->add_option("command", line.check.command, "the program, as a shell command")->required();
    check->add_option("--ready-timeout-ms", line.check.readyTimeoutMs, "time to answer ISREADY, ms")
        ->check(CLI::Range(int64_t{1}, LONGEST_MS))
        ->capture_default_str();
    check->add_option("--time-ms", line.check.clockMs, "each side's clock in the requests, ms")
        ->check(CLI::Range(int64_t{1}, LONGEST_MS))
        ->capture_default_str();
    // The subcommand's options share names with the match's --protocol, --time-ms and others but
    // have their own targets, so a value given for one does not reach the other.
    std::string checkProtocol = "text";
    check
        ->add_option("--protocol", checkProtocol,
                     "text; json: the command connects over TCP to HOST PORT; http: the command joins the "
                     "runner's HTTP server through {url} {match} {user} {password-file} {team} {rule}")
        ->check(CLI::IsMember({"text", "json", "http"}))
        ->capture_default_str();
    check->add_option("--grace-ms", line.check.graceMs, "time to exit once its input closes, ms")
        ->check(CLI::Range(int64_t{0}, LONGEST_MS))
        ->capture_default_str();
    check->footer(EXIT_STATUSES);

    CLI::App* replay = app.add_subcommand("replay", "a self-contained HTML page that replays recorded games");
    replay->add_option("records", line.replay.files, "game records, one JSON line per game (- for standard input)")
        ->required();
    replay->add_option("-o,--output", line.replay.page, "the page to write")->required();
    replay->add_flag("--force", line.replay.force,
                     "replace an existing file that is not an .html page (never records)");
    replay->footer(EXIT_STATUSES);

    CLI::App* simulate =
        app.add_subcommand("simulate",
                           "play shots given as JSON lines {\"state\": ..., \"move\": ...} on standard "
                           "input, the new state of each on standard output");
    // These defaults differ from a match's classic and four-rock, and the rules of the HTTP
    // servers are not on offer here.
    std::string simulatePhysics = "fcv1", simulateRules = "five-rock";
    simulate->add_option("--physics", simulatePhysics, "classic or fcv1")
        ->check(CLI::IsMember({"classic", "fcv1"}))
        ->capture_default_str();
    simulate->add_option("--rules", simulateRules, "four-rock or five-rock (a line's setting.five_rock_rule wins)")
        ->check(CLI::IsMember({"four-rock", "five-rock"}))
        ->capture_default_str();
    simulate->add_option("--noise-speed", line.simulate.serverNoise.speedSigma, "fcv1: sigma on the speed, m/s")
        ->check(CLI::Range(0.0, 10.0))
        ->capture_default_str();
    simulate->add_option("--noise-angle", line.simulate.serverNoise.angleSigma, "fcv1: sigma on the direction, rad")
        ->check(CLI::Range(0.0, 3.2))
        ->capture_default_str();
    simulate->add_option("--max-speed", line.simulate.serverNoise.maxSpeed, "fcv1: speeds are capped here, m/s")
        ->check(CLI::Range(0.0, 1000.0))
        ->capture_default_str();
    simulate->add_option("--seed", line.simulate.seed, "the noise of every line follows from it")
        ->capture_default_str();
    simulate->footer(
        "Exit status: 0 when every line was simulated, 1 when a line was refused (its output line is "
        "{\"error\": ...}), 2 on a bad command line.\n");

    // CLI11 takes its vector of arguments back to front and consumes it from the end: `--pairs 3`
    // must arrive as "3", "--pairs".
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Requests for help and for the version also arrive as exceptions, with status 0. The
        // library's various error codes all become the one status for a bad command line.
        const int status = app.exit(e, out, err);
        line.action = Action::Exit;
        line.exitStatus = status == 0 ? 0 : EXIT_USAGE;
        return line;
    }
    std::string problem;
    if (summarize->parsed()) {
        line.summarize.sprt = sprtFrom(summarizeSprt, &problem);
        line.action = Action::Summarize;
    } else if (check->parsed()) {
        // check has no margin option of its own. It takes the main one, which has to stand before
        // the subcommand: `--margin-ms 50 check ...`.
        line.check.marginMs = s.game.timeMarginMs;
        // Two flags stand for three protocols; text is neither.
        line.check.json = checkProtocol == "json";
        line.check.http = checkProtocol == "http";
        line.action = Action::Check;
    } else if (replay->parsed()) {
        line.action = Action::Replay;
    } else if (simulate->parsed()) {
        // The lookups are dereferenced without a test, which holds as long as every name in the
        // IsMember lists is one that they know. A new name has to be added on both sides. The
        // braces fill the profile by position, physics first.
        line.simulate.profile = {*physicsFromName(simulatePhysics), *rulesFromName(simulateRules)};
        line.action = Action::Simulate;
    } else {
        s.game.recordPaths = !noPaths;
        if (timeAOption->count()) s.timeMsA = timeA;
        if (timeBOption->count()) s.timeMsB = timeB;
        if (seedOption->count()) s.seed = seed;
        s.game.extraEndNumEnds = numEnds == "keep" ? ExtraEndNumEnds::Keep : ExtraEndNumEnds::Grow;
        // Protocol and game mode come first, since all the defaults below depend on them.
        s.game.protocol = *protocolFromName(protocol);
        s.game.profile.mode = *gameModeFromName(gameMode);
        if (s.game.protocol == Protocol::Http) useHttpServerDefaults(app, physics, rules, s.game);
        // Only now are the names final, after the HTTP defaults had their chance to replace them.
        s.game.profile.physics = *physicsFromName(physics);
        s.game.profile.rules = *rulesFromName(rules);
        // Needs the physics resolved just above, because each physics treats a limit in its own
        // way. Without --max-speed nothing is changed.
        if (maxSpeedOption->count())
            serverPhysics(s.game.profile.physics).limitSpeed(s.game.maxShotSpeed, s.game.serverNoise);
        // The number of ends is settled by now, so the cap on extra ends comes out right. HTTP
        // runs both helpers in this order: the second scales the clock that the first has set.
        if (s.game.protocol != Protocol::Text) useServerDefaults(app, s.game);
        if (s.game.protocol == Protocol::Http) useHttpClock(app, s.game);
        s.player.shutdownGrace = std::chrono::milliseconds(graceMs);
        s.sprt = sprtFrom(sprt, &problem);
        // A complaint about --sprt is kept: the further checks are skipped and cannot overwrite
        // it.
        if (problem.empty())
            problem = crossChecks(s, shard, resume, overwrite, patternOption->count() > 0, !startFile.empty());
        // Reading the file comes last, as it needs the final number of ends and is wasted work if
        // the options are already refused. The loader gets `problem` for its own message.
        if (problem.empty() && !startFile.empty()) {
            if (auto starts = loadStartPositions(startFile, s.game.ends, &problem)) s.starts = std::move(*starts);
        }
        line.action = Action::Match;
    }
    // The common way out for every branch: a message set anywhere above overrides the action
    // already chosen, so settings that failed a check are never run.
    if (!problem.empty()) {
        err << problem << "\nRun with --help for more information.\n";
        line.action = Action::Exit;
        line.exitStatus = EXIT_USAGE;
    }
    return line;
}

}  // namespace Pebblon::Referee
