// The command line of a match.
#include <gtest/gtest.h>

#include <sstream>

#include "referee/cli/options.h"
#include "referee/records/version.h"

namespace Pebblon::Referee {
namespace {

// Parses a match's line; false (with what was said) when it is not one.
bool parseMatch(const std::vector<std::string>& args, MatchSettings* s, std::string* error) {
    // Two separate streams, because the parser writes help and version text to one and complaints
    // to the other. What lands on out is dropped here, so a test that needs it calls
    // parseCommandLine itself.
    std::ostringstream out, err;
    // The settings and the error text are both replaced whole, whatever the action. A test can
    // therefore reuse one MatchSettings for several lines, and nothing set by an earlier line
    // survives into the next.
    const CommandLine line = parseCommandLine(args, out, err);
    *s = line.match;
    *error = err.str();
    // False covers a refused line and also a request for help or the version, since both come back
    // as Action::Exit. The caller's settings have been overwritten even then.
    return line.action == Action::Match;
}

// One long line that touches many options at once, followed by checks on options it leaves out. A
// player's command with its own arguments is a single element of the vector, so its spaces must
// come through untouched.
TEST(RefereeOptions, ReadsAMatch) {
    MatchSettings s;
    std::string error;
    // ASSERT rather than EXPECT: after a refused line the checks below would compare settings that
    // mean nothing. The parser's own complaint is printed on failure.
    ASSERT_TRUE(parseMatch({"--player-a",
                            "./pebblon -g 1000",
                            "--player-b",
                            "builtin:greedy",
                            "--games",
                            "5",
                            "--ends",
                            "2",
                            "--time-ms",
                            "30000",
                            "--seed",
                            "99",
                            "--shard",
                            "2/3",
                            "--out",
                            "dir",
                            "--pictures",
                            "--sprt",
                            "0",
                            "5",
                            "0.05",
                            "0.1",
                            "--noise-along",
                            "0",
                            "--html",
                            "match.html",
                            "--no-paths"},
                           &s, &error))
        << error;
    EXPECT_EQ(s.specA, "./pebblon -g 1000");
    EXPECT_EQ(s.specB, "builtin:greedy");
    EXPECT_EQ(s.games, 5);
    // Games are played in pairs, so an odd count is rounded up: 5 games need 3 pairs. The count
    // asked for stays 5 in games.
    EXPECT_EQ(s.pairs, 3);
    EXPECT_EQ(s.game.ends, 2);
    EXPECT_EQ(s.game.thinkingTimeMs, 30000);
    EXPECT_EQ(s.seed, 99u);
    // The shard index is kept as written, counted from 1. "2/3" gives index 2 of 3, and
    // RejectsBadLines shows that 0/2 and 3/2 fall outside the range.
    EXPECT_EQ(s.shardIndex, 2);
    EXPECT_EQ(s.shardCount, 3);
    EXPECT_TRUE(s.pictures);
    EXPECT_EQ(s.htmlFile, "match.html");
    EXPECT_FALSE(s.game.recordPaths);
    // Stops the test when the optional is empty, because the next line dereferences it. Of the
    // four numbers after --sprt the last one, 0.1, goes into beta.
    ASSERT_TRUE(s.sprt.has_value());
    EXPECT_EQ(s.sprt->beta, 0.1);
    // The two noise settings are independent: --noise-along 0 switches off the along part, while
    // the across part keeps its default of 0.0725.
    EXPECT_EQ(s.game.noise.alongSigma, 0.0);
    EXPECT_EQ(s.game.noise.acrossSigma, 0.0725);
    // Unless asked otherwise, the servers' conventions are the referee's own.
    EXPECT_EQ(s.game.extraEndNumEnds, ExtraEndNumEnds::Grow);
    EXPECT_EQ(s.game.extraEndTimeMs, 0);
    // The per-player clocks are optionals and stay empty when the line does not give them. That
    // keeps "uses the common clock" distinct from a clock set on purpose.
    EXPECT_FALSE(s.timeMsA.has_value());
    EXPECT_FALSE(s.timeMsB.has_value());
    EXPECT_FALSE(s.game.alwaysExtraEnds);
    // A program's name is its file name without directory or arguments, so "./build/pebblon -g 3"
    // becomes "pebblon". A built-in loses its "builtin:" prefix.
    EXPECT_EQ(defaultPlayerName("./build/pebblon -g 3"), "pebblon");
    EXPECT_EQ(defaultPlayerName("builtin:draw"), "draw");
}

// The options are deliberately out of order: --time-ms-b comes before --time-ms and --time-ms-a
// after it. The common clock of 9000 must not overwrite either player's own, so the order on the
// line has no effect.
TEST(RefereeOptions, ReadsTheServersConventionsAndPerPlayerClocks) {
    MatchSettings s;
    std::string error;
    ASSERT_TRUE(
        parseMatch({"--time-ms-b", "4000", "--player-a", "x", "--extra-end-numends", "keep", "--player-b", "y",
                    "--extra-end-time-ms", "2500", "--time-ms", "9000", "--time-ms-a", "12000", "--always-extra-ends"},
                   &s, &error))
        << error;
    EXPECT_EQ(s.game.extraEndNumEnds, ExtraEndNumEnds::Keep);
    EXPECT_EQ(s.game.extraEndTimeMs, 2500);
    EXPECT_EQ(s.game.thinkingTimeMs, 9000);
    EXPECT_EQ(s.timeMsA, 12000);
    EXPECT_EQ(s.timeMsB, 4000);
    EXPECT_TRUE(s.game.alwaysExtraEnds);
    // Grow is also the default, so what this line adds is that the word itself is accepted. The
    // Keep from the first parse cannot linger, as parseMatch replaces s.
    ASSERT_TRUE(parseMatch({"--player-a", "x", "--player-b", "y", "--extra-end-numends", "grow"}, &s, &error)) << error;
    EXPECT_EQ(s.game.extraEndNumEnds, ExtraEndNumEnds::Grow);
}

// Lines that must be refused with a message. Apart from the first, which lacks --player-b, each
// names both players, so the refusal has to come from the option or player at its end.
TEST(RefereeOptions, RejectsBadLines) {
    // Several entries are near misses of valid lines. --pictures is accepted in ReadsAMatch
    // together with --out but refused here without it, "--sprt 5 0" has its two bounds the wrong
    // way round, and "12x", "1x/2" and "5s" begin with a valid number, so a parser that stopped at
    // the first bad character would let them through.
    const std::vector<std::vector<std::string>> bad = {
        {"--player-a", "x"},
        {"--player-a", "x", "--player-b", "y", "--bogus"},
        {"--player-a", "x", "--player-b", "y", "--shard", "3/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "0/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "1x/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "/2"},
        {"--player-a", "x", "--player-b", "y", "--pictures"},
        {"--player-a", "x", "--player-b", "y", "--ends", "0"},
        {"--player-a", "x", "--player-b", "y", "--time-ms", "12x"},
        {"--player-a", "x", "--player-b", "y", "--sprt", "5", "0", "0.05", "0.05"},
        {"--player-a", "x", "--player-b", "y", "--pairs"},
        {"--player-a", "x", "--player-b", "y", "--ends", "16", "--extra-ends", "1"},
        {"--player-a", "x", "--player-b", "builtin:nope"},
        {"--player-a", "x", "--player-b", "y", "--extra-end-numends", "shrink"},
        {"--player-a", "x", "--player-b", "y", "--extra-end-numends"},
        {"--player-a", "x", "--player-b", "y", "--extra-end-time-ms", "-1"},
        {"--player-a", "x", "--player-b", "y", "--time-ms-a", "0"},
        {"--player-a", "x", "--player-b", "y", "--time-ms-b", "5s"},
    };
    for (const auto& args : bad) {
        MatchSettings s;
        std::string error;
        // The last argument labels the failure, since it is usually the one that tells the entries
        // apart.
        EXPECT_FALSE(parseMatch(args, &s, &error)) << args.back();
        // Refusing in silence is a failure too: the user must be told what was wrong.
        EXPECT_FALSE(error.empty());
    }
}

// What people expect of a command line: help wherever it is asked for, the
// version, --opt=value, and the exit status a script can test.
TEST(RefereeOptions, HelpVersionAndOptionEqualsValue) {
    // Help wins over whatever else the line holds. "--player-a x" alone would be refused for its
    // missing opponent, and the third line would otherwise start a match, yet both must print
    // help. The subcommands summarize and check answer it as well.
    const std::vector<std::string> helps[] = {
        {"--help"},
        {"--player-a", "x", "--help"},
        {"--player-a", "x", "--player-b", "y", "--pairs", "3", "-h"},
        {"summarize", "--help"},
        {"check", "x", "--help"},
    };
    for (const auto& args : helps) {
        std::ostringstream out, err;
        // Calls the parser directly because parseMatch throws away the two things checked here,
        // the text on out and the exit status.
        const CommandLine line = parseCommandLine(args, out, err);
        EXPECT_EQ(line.action, Action::Exit) << args.back();
        EXPECT_EQ(line.exitStatus, 0);
        // Requested help belongs on the output stream, not the error stream, and must include the
        // part on exit statuses.
        EXPECT_NE(out.str().find("Exit status"), std::string::npos) << out.str();
    }
    std::ostringstream out, err;
    // Like help, --version takes precedence over the missing --player-b.
    const CommandLine version = parseCommandLine({"--player-a", "x", "--version"}, out, err);
    EXPECT_EQ(version.action, Action::Exit);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_NE(out.str().find(REFEREE_VERSION), std::string::npos) << out.str();

    MatchSettings s;
    std::string error;
    // Mixes --opt=value with separate values on one line. Everything after the equals sign belongs
    // to the value, spaces included, and the -5 after --sprt must be read as a negative number,
    // not as an unknown option.
    ASSERT_TRUE(parseMatch({"--player-a=./pebblon -t 2", "--player-b", "builtin:draw", "--pairs=4", "--out=o",
                            "--resume", "--report-every=10", "--sprt", "-5", "5", "0.05", "0.05"},
                           &s, &error))
        << error;
    EXPECT_EQ(s.specA, "./pebblon -t 2");
    EXPECT_EQ(s.pairs, 4);
    EXPECT_EQ(s.reportEvery, 10);
    EXPECT_EQ(s.existingRecords, ExistingRecords::Resume);
    EXPECT_EQ(s.sprt->elo0, -5.0);
    // Without --seed the optional stays empty, so no seed is passed off as the user's choice.
    EXPECT_FALSE(s.seed.has_value());

    // Usage errors seen through the exit status: --resume together with --overwrite, --resume
    // without an --out to resume from, zero pairs in the equals form, and summarize with nothing
    // to summarize.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--player-a", "x", "--player-b", "y", "--out", "o", "--resume", "--overwrite"},
             {"--player-a", "x", "--player-b", "y", "--resume"},
             {"--player-a", "x", "--player-b", "y", "--pairs=0"},
             {"summarize"},
         }) {
        std::ostringstream o, e;
        const CommandLine line = parseCommandLine(bad, o, e);
        EXPECT_EQ(line.action, Action::Exit) << bad.back();
        // Help also ends in Action::Exit, so the status is what lets a script tell a wrong line
        // from an answered question.
        EXPECT_EQ(line.exitStatus, EXIT_USAGE);
        EXPECT_FALSE(e.str().empty());
    }
}

}  // namespace
}  // namespace Pebblon::Referee

namespace Pebblon::Referee {
namespace {

// Each case appends its extra arguments to the same two built-in players and then checks the whole
// profile, clocks and limits. An option that disturbs a setting it should leave alone therefore
// shows up, not just one that fails to take effect.
TEST(RefereeOptions, TheGameProfileAndTheServersDefaults) {
    struct Case {
        std::vector<std::string> extra;
        PhysicsModel physics;
        RuleSet rules;
        Protocol protocol;
        // Defaults depend on the protocol: text gives 150000, 0 and 100, json gives 219000, 21900
        // and 0. An explicit option replaces just its own value, so json with --time-ms 5000 and
        // --margin-ms 7 still has 21900 for an extra end.
        int64_t timeMs, extraEndTimeMs, marginMs;
        int extraEnds;
        double fcv1MaxSpeed;
    } cases[] = {
        // The original game, unchanged when nothing is said.
        {{}, PhysicsModel::Classic, RuleSet::FourRock, Protocol::Text, 150000, 0, 100, 1, 4.0},
        {{"--physics", "fcv1", "--rules", "five-rock"},
         PhysicsModel::Fcv1,
         RuleSet::FiveRock,
         Protocol::Text,
         150000,
         0,
         100,
         1,
         4.0},
        {{"--physics", "fcv1", "--max-speed", "3.5"},
         PhysicsModel::Fcv1,
         RuleSet::FourRock,
         Protocol::Text,
         150000,
         0,
         100,
         1,
         3.5},
        // The servers' clock and extra ends, unless the line says otherwise.
        {{"--protocol", "json", "--physics", "fcv1"},
         PhysicsModel::Fcv1,
         RuleSet::FourRock,
         Protocol::Json,
         219000,
         21900,
         0,
         246,
         4.0},
        {{"--protocol", "json", "--time-ms", "5000", "--extra-ends", "2", "--margin-ms", "7"},
         PhysicsModel::Classic,
         RuleSet::FourRock,
         Protocol::Json,
         5000,
         21900,
         7,
         2,
         4.0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--player-a", "builtin:draw", "--player-b", "builtin:greedy"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        MatchSettings s;
        std::string error;
        ASSERT_TRUE(parseMatch(args, &s, &error)) << error;
        EXPECT_EQ(s.game.profile.physics, c.physics) << args.back();
        EXPECT_EQ(s.game.profile.rules, c.rules) << args.back();
        EXPECT_EQ(s.game.protocol, c.protocol) << args.back();
        EXPECT_EQ(s.game.thinkingTimeMs, c.timeMs) << args.back();
        EXPECT_EQ(s.game.extraEndTimeMs, c.extraEndTimeMs) << args.back();
        EXPECT_EQ(s.game.timeMarginMs, c.marginMs) << args.back();
        EXPECT_EQ(s.game.extraEndsCap, c.extraEnds) << args.back();
        EXPECT_EQ(s.game.serverNoise.maxSpeed, c.fcv1MaxSpeed) << args.back();
    }
    MatchSettings s;
    std::string error;
    // An unknown physics or rule name is refused outright; it must not fall back to the classic
    // game.
    EXPECT_FALSE(parseMatch({"--player-a", "x", "--player-b", "y", "--physics", "box2d"}, &s, &error));
    EXPECT_FALSE(parseMatch({"--player-a", "x", "--player-b", "y", "--rules", "six-rock"}, &s, &error));
}

TEST(RefereeOptions, MixedDoublesOnlyOverHttpWithItsRuleEndsAndClock) {
    const std::vector<std::string> players{"--player-a", "builtin:draw", "--player-b", "builtin:greedy"};
    // Puts the extra arguments after the two players. The argument list is copied on each call, so
    // one call's options never reach the next.
    const auto parse = [&](std::vector<std::string> extra, MatchSettings* s, std::string* error) {
        std::vector<std::string> args = players;
        args.insert(args.end(), extra.begin(), extra.end());
        return parseMatch(args, s, error);
    };
    MatchSettings s;
    std::string error;
    // The servers' mixed doubles: their rule, 8 ends and 219 s for them, the pattern asked for.
    ASSERT_TRUE(
        parse({"--protocol", "http", "--game", "mixed-doubles", "--positioned-stones-pattern", "3"}, &s, &error))
        << error;
    EXPECT_EQ(s.game.profile.mode, GameMode::MixedDoubles);
    EXPECT_EQ(s.game.profile.rules, RuleSet::ModifiedFgz);
    EXPECT_EQ(s.game.profile.physics, PhysicsModel::Fcv1);
    EXPECT_EQ(s.game.profile.positionedStonesPattern, 3);
    EXPECT_EQ(s.game.ends, 8);
    EXPECT_EQ(s.game.thinkingTimeMs, 219000);
    EXPECT_EQ(s.game.extraEndTimeMs, 21900);
    // Fewer ends: the same clock an end.
    ASSERT_TRUE(parse({"--protocol", "http", "--game", "mixed-doubles", "--ends", "2"}, &s, &error)) << error;
    // The clock shrinks in proportion to the ends: 219000 ms over 8 ends is 27375 ms an end, and 2
    // ends give 54750 ms.
    EXPECT_EQ(s.game.thinkingTimeMs, 54750);
    // Zero means no pattern was asked for. The 3 of the earlier line is gone because the settings
    // were replaced.
    EXPECT_EQ(s.game.profile.positionedStonesPattern, 0);
    // The standard game over HTTP is unchanged.
    ASSERT_TRUE(parse({"--protocol", "http"}, &s, &error)) << error;
    EXPECT_EQ(s.game.profile.mode, GameMode::Standard);
    // The standard game has 10 ends on the same 219000 ms, so the 8 ends above come from the mixed
    // doubles mode and not from the protocol.
    EXPECT_EQ(s.game.ends, 10);
    EXPECT_EQ(s.game.thinkingTimeMs, 219000);

    // Each line is paired with a fragment its message must contain. The restrictions run both
    // ways: mixed doubles needs HTTP and its own rule, and that rule and the stone patterns need
    // mixed doubles.
    const struct {
        std::vector<std::string> extra;
        const char* said;
    } refused[] = {
        {{"--game", "mixed-doubles"}, "only with --protocol http"},
        {{"--protocol", "json", "--game", "mixed-doubles"}, "only with --protocol http"},
        {{"--protocol", "http", "--game", "mixed-doubles", "--rules", "fgz"}, "modified-fgz"},
        {{"--protocol", "http", "--rules", "modified-fgz"}, "--game mixed-doubles"},
        {{"--protocol", "http", "--positioned-stones-pattern", "1"}, "--game mixed-doubles"},
        {{"--protocol", "http", "--game", "mixed-doubles", "--positioned-stones-pattern", "6"}, "6"},
        {{"--protocol", "http", "--game", "triples"}, "triples"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(parse(r.extra, &s, &error)) << r.extra.back();
        // Looks for a fragment and not the full sentence, so the wording may change as long as it
        // still names the option or value at fault.
        EXPECT_NE(error.find(r.said), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Pebblon::Referee
